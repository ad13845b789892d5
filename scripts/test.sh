#!/usr/bin/env bash
# Builds the assembler and runs the whole test suite twice: a Release build,
# and a build under AddressSanitizer and UndefinedBehaviorSanitizer; after
# the Release run, the editor grammar and problem-matcher tests under node
# (their npm packages installed from the committed lock file), the language
# server's protocol tests, the VS Code extension packaged, and a headless
# Neovim session; then the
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

# The language server with the protocol's client library, and the VS Code
# extension packaged into a .vsix by the packaging tool (both from their
# committed lock files); then one headless Neovim session.
npm ci --no-audit --no-fund --prefix editors/lsp-test
npm ci --no-audit --no-fund --prefix editors/vscode
npm run package --prefix editors/vscode
VORNASM_BIN="$PWD/build/vornasm" VORNASM_LSP="$PWD/build/vornasm-lsp" \
  VORNASM_VSIX="$PWD/editors/vscode/vorn-assembler.vsix" npm test --prefix editors/lsp-test
bash editors/lsp-test/neovim/run.sh build/vornasm-lsp

cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORNASM_SANITIZE=ON
cmake --build build-asan -j"$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure -j"$jobs"

# The threaded passes, the write-behind output and every end-to-end case in
# its threaded modes, under ThreadSanitizer.
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORNASM_TSAN=ON
cmake --build build-tsan -j"$jobs" --target unit_tests asm_runner
TSAN_OPTIONS=halt_on_error=1 ctest --test-dir build-tsan --output-on-failure -j"$jobs" \
  -R 'ParallelPass|OutBuf|SymbolTable|DebugInfo|KeptWords|asm_cases'
# The language server's reader thread and the assemblies on workers, through
# the protocol tests (a race stops the server, and the tests fail).
cmake --build build-tsan -j"$jobs" --target vornasm vornasm-lsp
(cd editors/lsp-test && TSAN_OPTIONS=halt_on_error=1 VORNASM_BIN="$PWD/../../build-tsan/vornasm" \
  VORNASM_LSP="$PWD/../../build-tsan/vornasm-lsp" node --test --test-concurrency=1 protocol.test.js malformed.test.js)

# Bounded fuzzing under the sanitizers; fails on any finding.
bash scripts/fuzz.sh
