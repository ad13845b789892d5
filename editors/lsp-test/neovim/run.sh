#!/usr/bin/env bash
# Runs the headless Neovim session on a copy of the fixture project, with
# the client set up by the Lua snippet of docs/editors.md, and checks what
# it saw. Usage: run.sh VORNASM_LSP [--skip-when-missing]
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
# The Lua snippet of docs/editors.md, with the server under test on PATH.
awk '/^```lua$/ {on = 1; next} /^```$/ {on = 0} on' "$here/../../../docs/editors.md" > "$scratch/snippet.lua"
[[ -s $scratch/snippet.lua ]] || { echo "no Lua snippet in docs/editors.md"; exit 1; }
mkdir "$scratch/bin"
ln -s "$lsp" "$scratch/bin/vornasm-lsp"
out="$scratch/seen.txt"
PATH="$scratch/bin:$PATH" VORNASM_NVIM_SNIPPET="$scratch/snippet.lua" VORNASM_NVIM_ROOT="$scratch/project" VORNASM_NVIM_OUT="$out" \
  timeout 60 nvim --headless -n -u NONE -i NONE -c "luafile $here/session.lua" >/dev/null 2>&1 || {
  echo "neovim session failed:"; cat "$out" 2>/dev/null; exit 1; }
cat "$out"
expect() {
  grep -qxF -- "$1" "$out" || { echo "missing: $1"; exit 1; }
}
expect "attached vornasm"
expect "diagnostic 3:13-17 pass 2 undefined symbol: LIMT"
expect "definition defs.inc:3:13"
expect "line         .set LIMIT, COUNT * 2"
expect "hover **move**"
expect "word 0xA8026"
echo "neovim session: ok"
