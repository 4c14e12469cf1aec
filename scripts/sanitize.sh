#!/usr/bin/env bash
# The whole suite under AddressSanitizer and UndefinedBehaviorSanitizer, then the transfer
# engine's worker thread under ThreadSanitizer. Any report fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

asan=${COPPICE_ASAN_DIR:-build-asan}
cmake -S . -B "$asan" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DCOPPICE_SANITIZE=address,undefined >/dev/null
cmake --build "$asan" -j2
# The package test would only repackage instrumented binaries.
# Leaks inside system libraries (fontconfig's, which vary with the fonts installed) are
# suppressed; any other report fails the run.
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
    LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0" \
    ctest --test-dir "$asan" --output-on-failure -j2 -E '^packaging_deb$'

# Qt itself is not instrumented, so only the engine's own threads are judged here: its tests
# drive it through its display interface, without Qt's blocking queued calls.
tsan=${COPPICE_TSAN_DIR:-build-tsan}
cmake -S . -B "$tsan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCOPPICE_SANITIZE=thread \
    >/dev/null
cmake --build "$tsan" -j2 --target tst_transferengine tst_batchengine
# QProcess forks once threads exist; the child only execs.
TSAN_OPTIONS="die_after_fork=0 halt_on_error=1" \
    ctest --test-dir "$tsan" -R '^tst_(transfer|batch)engine$' --output-on-failure
