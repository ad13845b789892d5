#!/usr/bin/env bash
# Runs the headless Neovim session on a copy of the fixture project and
# checks what it saw. Usage: run.sh VORNASM_LSP [--skip-when-missing]
# (with it, a machine without nvim exits 77: a skipped test for CTest).
set -euo pipefail
if ! command -v nvim >/dev/null; then
  echo "neovim session: nvim is not installed"
  [ "${2:-}" = "--skip-when-missing" ] && exit 77
  exit 1
fi
here="$(cd "$(dirname "$0")" && pwd)"
lsp="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
cp -r "$here/../fixtures/project" "$scratch/project"
out="$scratch/seen.txt"
VORNASM_LSP="$lsp" VORNASM_NVIM_ROOT="$scratch/project" VORNASM_NVIM_OUT="$out" \
  timeout 60 nvim --headless -n -u NONE -i NONE -c "luafile $here/session.lua" >/dev/null 2>&1 || {
  echo "neovim session failed:"; cat "$out" 2>/dev/null; exit 1; }
cat "$out"
expect() {
  grep -qxF -- "$1" "$out" || { echo "missing: $1"; exit 1; }
}
expect "diagnostic 3:13-17 pass 2 undefined symbol: LIMT"
expect "definition defs.inc:3:13"
expect "line         .set LIMIT, COUNT * 2"
expect "hover **move**"
expect "word 0xA8026"
echo "neovim session: ok"
