#!/usr/bin/env bash
# Installs what is missing from Debian's packages, builds the default preset and runs the main job: the host
# loading, checking and binding every package.
#
#   ./setup.sh                 install, build, run the main job
#   ./setup.sh --install-only  install only (used by .ci/run)
set -euo pipefail
cd "$(dirname "$0")"

packages=(g++ cmake ninja-build libgtest-dev libgmock-dev libbenchmark-dev libicu-dev libexpat1-dev liblua5.4-dev clang
          libclang-rt-14-dev python3 pkg-config libsqlite3-dev)
missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if ((${#missing[@]} > 0)); then
  echo "==> installing: ${missing[*]}"
  sudo=()
  if [ "$(id -u)" -ne 0 ]; then sudo=(sudo); fi
  "${sudo[@]}" apt-get update
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}"
fi
if [ "${1:-}" = "--install-only" ]; then exit 0; fi

jobs=$(nproc); if ((jobs > 8)); then jobs=8; fi
cmake --preset default
cmake --build --preset default -j "$jobs"
build/default/install/bin/orvo
# Then an applet: a Lua script that makes and drives controls by name.
build/default/install/bin/orvo run orvo://install/packages/orvo-apps-orvo examples/list-box.lua
