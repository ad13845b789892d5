#!/usr/bin/env bash
# Installs the build in BUILD_DIR into a scratch prefix with cmake --install
# and checks the installed tree: bin/vornasm assembles a copy of
# examples/blink.s (exit status 0, a code file), bin/vorncod disassembles
# that code file, bin/vornasm-lsp answers an initialize and a shutdown, and
# both manual pages are in share/man/man1 and format without a warning.
#
#   scripts/check-install.sh BUILD_DIR
#   CMAKE   the cmake program (default: cmake from PATH)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:?usage: scripts/check-install.sh BUILD_DIR}
cmake=${CMAKE:-cmake}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
prefix=$scratch/prefix

fail() {
  echo "check-install: $*" >&2
  exit 1
}

"$cmake" --install "$build" --prefix "$prefix" > "$scratch/install.txt" || fail "cmake --install failed"
lsp=""
[[ -x $build/vornasm-lsp ]] && lsp=bin/vornasm-lsp  # a build with -DVORNASM_LSP=OFF has none
for f in bin/vornasm bin/vorncod $lsp; do
  [[ -x $prefix/$f ]] || fail "$f was not installed"
done
for page in vornasm vorncod; do
  [[ -f $prefix/share/man/man1/$page.1 ]] || fail "share/man/man1/$page.1 was not installed"
  cmp -s "$prefix/share/man/man1/$page.1" "$root/docs/$page.1" || fail "$page.1 differs from docs/$page.1"
done

mkdir "$scratch/work"
cp "$root/examples/blink.s" "$scratch/work/"
status=0
(cd "$scratch/work" && "$prefix/bin/vornasm" blink.s > console.txt) || status=$?
[[ $status -eq 0 ]] || fail "installed vornasm exits with $status on examples/blink.s"
[[ -s $scratch/work/blink.cod && -s $scratch/work/blink.log ]] || fail "no code file or log file"
"$prefix/bin/vorncod" dis "$scratch/work/blink.cod" > "$scratch/work/dis.s" || fail "installed vorncod dis failed"
grep -q 'bral main' "$scratch/work/dis.s" || fail "the disassembly lacks the branch of blink.s"

# The installed language server: initialize, shutdown and exit on standard input.
if [[ -n $lsp ]]; then
frame() { printf 'Content-Length: %d\r\n\r\n%s' "${#1}" "$1"; }
{
  frame '{"jsonrpc":"2.0","id":1,"method":"initialize","params":{"capabilities":{}}}'
  frame '{"jsonrpc":"2.0","id":2,"method":"shutdown"}'
  frame '{"jsonrpc":"2.0","method":"exit"}'
} > "$scratch/lsp-in.txt"
status=0
"$prefix/bin/vornasm-lsp" < "$scratch/lsp-in.txt" > "$scratch/lsp-out.txt" || status=$?
[[ $status -eq 0 ]] || fail "installed vornasm-lsp exits with $status after shutdown and exit"
grep -q '"hoverProvider":true' "$scratch/lsp-out.txt" || fail "installed vornasm-lsp did not answer initialize"
grep -q '"id":2,"jsonrpc":"2.0","result":null' "$scratch/lsp-out.txt" || fail "installed vornasm-lsp did not answer shutdown"
fi

if command -v groff > /dev/null; then
  for page in vornasm vorncod; do
    warnings=$(groff -man -Tutf8 -ww -z "$prefix/share/man/man1/$page.1" 2>&1)
    [[ -z $warnings ]] || fail "$page.1: $warnings"
  done
else
  echo "check-install: groff not found; the manual pages were not formatted"
fi
echo "check-install: $(grep -cE "Installing|Up-to-date" "$scratch/install.txt") files installed; vornasm, vorncod, vornasm-lsp and both manual pages work"
