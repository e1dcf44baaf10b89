#!/usr/bin/env bash
# Builds and runs every test: the normal and the AddressSanitizer + UndefinedBehaviorSanitizer builds, the
# ThreadSanitizer build of the cross-thread tests (label "tsan"), then each libFuzzer target for a short run.
# Any failing step fails the script.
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

step "tsan: the cross-thread tests"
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
  # Seeds kept beside the fuzzer's source (fuzz/<area>/corpus/<fuzzer>/, or fuzz/<area>/corpus/ when the
  # area has one fuzzer) are read; new inputs go to the build tree.
  area=$(dirname "${fuzzer#"$PWD"/build/fuzz/}")
  seeds=()
  if [ -d "$area/corpus/$name" ]; then
    seeds+=("$area/corpus/$name")
  elif [ -d "$area/corpus" ]; then
    seeds+=("$area/corpus")
  fi
  step "fuzz: $name"
  "$fuzzer" -max_total_time="$fuzz_seconds" -artifact_prefix=build/fuzz/artifacts/"$name"- \
    "$corpus" "${seeds[@]}"
done < build/fuzz/fuzzers.txt

step "all tests passed"
