#!/usr/bin/env bash
# Builds the assembler and runs the whole test suite twice: a Release build,
# and a build under AddressSanitizer and UndefinedBehaviorSanitizer; after
# the Release run, the editor grammar and problem-matcher tests under node
# (their npm packages installed from the committed lock file); then the
# tests of the worker threads under ThreadSanitizer; then runs each fuzz
# target for a bounded time (scripts/fuzz.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

# The Debian packages the build and the suite need, where missing.
bash scripts/setup.sh --tests

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"

# The TextMate grammar and the problem matcher of editors/, checked with a
# real TextMate tokenizer; the packages come from editors/test/package-lock.json.
npm ci --no-audit --no-fund --prefix editors/test
VORNASM_BIN="$PWD/build/vornasm" npm test --prefix editors/test

cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORNASM_SANITIZE=ON
cmake --build build-asan -j"$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure -j"$jobs"

# The threaded passes, the write-behind output and every end-to-end case in
# its threaded modes, under ThreadSanitizer.
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORNASM_TSAN=ON
cmake --build build-tsan -j"$jobs" --target unit_tests asm_runner
TSAN_OPTIONS=halt_on_error=1 ctest --test-dir build-tsan --output-on-failure -j"$jobs" \
  -R 'ParallelPass|OutBuf|SymbolTable|DebugInfo|asm_cases'

# Bounded fuzzing under the sanitizers; fails on any finding.
bash scripts/fuzz.sh
