#!/usr/bin/env bash
# Builds and runs every test: the normal and the AddressSanitizer + UndefinedBehaviorSanitizer builds, an
# install of the normal build into a temporary prefix with a program of its own built and run against it,
# the ThreadSanitizer build of the tests that start threads (label "tsan"), then each libFuzzer target for a
# short run. Any failing step fails the script.
set -euo pipefail
cd "$(dirname "$0")"

jobs=$(nproc); if ((jobs > 8)); then jobs=8; fi
fuzz_seconds=20
step() { echo; echo "==> $*"; }

for preset in default asan; do
  step "$preset: configure, build, test"
  cmake --preset "$preset"
  cmake --build --preset "$preset" -j "$jobs"
  ctest --preset "$preset"
done

step "install: the default build into a temporary prefix, and examples/consumer built against it alone"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cmake --install build/default --prefix "$tmp/prefix" > "$tmp/install.log"
# Nothing installed may lead back to this tree: the consumer is copied out and finds the package by prefix.
if grep -rlF "$PWD" "$tmp/prefix/lib/cmake" "$tmp/prefix/lib/pkgconfig"; then
  echo "the installed package files name $PWD"; exit 1
fi
cp -r examples/consumer "$tmp/consumer"
cmake -S "$tmp/consumer" -B "$tmp/consumer-build" -G Ninja -DCMAKE_PREFIX_PATH="$tmp/prefix" \
  -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF > "$tmp/consumer-configure.log"
if grep -lF "$PWD" "$tmp/consumer-build/build.ninja"; then echo "the consumer's build uses $PWD"; exit 1; fi
cmake --build "$tmp/consumer-build"
"$tmp/consumer-build/consumer"
# The same program through pkg-config, as another build system would build it.
c++ -std=c++20 "$tmp/consumer/main.cpp" -o "$tmp/consumer-pc" \
  $(PKG_CONFIG_PATH="$tmp/prefix/lib/pkgconfig" pkg-config --cflags --libs orvo)
"$tmp/consumer-pc" > /dev/null
"$tmp/prefix/bin/orvo" > "$tmp/host.log" || { cat "$tmp/host.log"; exit 1; }
grep -qx "6 of 6 packages loaded" "$tmp/host.log" || { cat "$tmp/host.log"; exit 1; }
tail -n 1 "$tmp/host.log"

step "tsan: the tests that start threads"
cmake --preset tsan
cmake --build --preset tsan -j "$jobs" --target orvo_tsan_tests
ctest --preset tsan

step "fuzz: every fuzzer for ${fuzz_seconds}s"
cmake --preset fuzz
cmake --build --preset fuzz -j "$jobs" --target orvo_fuzzers
mkdir -p build/fuzz/artifacts
while IFS= read -r fuzzer; do
  [ -n "$fuzzer" ] || continue
  name=$(basename "$fuzzer")
  corpus=build/fuzz/corpus/$name
  mkdir -p "$corpus"
  # Every seed folder and dictionary kept beside the fuzzer's source is read: fuzz/<area>/corpus/<fuzzer>/
  # and fuzz/<area>/seeds/<fuzzer>/, or the area's corpus/ and seeds/ themselves when they hold no per-fuzzer
  # folder; fuzz/<area>/<fuzzer>.dict, or the area's only *.dict. New inputs go to the build tree.
  area=$(dirname "${fuzzer#"$PWD"/build/fuzz/}")
  seeds=()
  for kind in corpus seeds; do
    if [ -d "$area/$kind/$name" ]; then
      seeds+=("$area/$kind/$name")
    elif [ -d "$area/$kind" ] && [ -z "$(find "$area/$kind" -mindepth 1 -maxdepth 1 -type d)" ]; then
      seeds+=("$area/$kind")
    fi
  done
  dict=()
  dicts=("$area"/*.dict)
  if [ -f "$area/$name.dict" ]; then
    dict=(-dict="$area/$name.dict")
  elif [ ${#dicts[@]} -eq 1 ] && [ -f "${dicts[0]}" ]; then
    dict=(-dict="${dicts[0]}")
  fi
  step "fuzz: $name (seeds: ${seeds[*]:-none}; dictionary: ${dict[*]:-none})"
  "$fuzzer" -max_total_time="$fuzz_seconds" -artifact_prefix=build/fuzz/artifacts/"$name"- "${dict[@]}" \
    "$corpus" "${seeds[@]}"
done < build/fuzz/fuzzers.txt

step "all tests passed"
