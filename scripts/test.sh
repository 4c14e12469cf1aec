#!/usr/bin/env bash
# Set up the machine, build Coppice and run every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
build=${COPPICE_BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCOPPICE_WERROR=ON >/dev/null
cmake --build "$build" -j2
ctest --test-dir "$build" --output-on-failure -j2 "$@"
