#!/usr/bin/env bash
# Installs the Debian packages the build needs when they are missing, so the
# README's commands work on a fresh machine. Nothing is downloaded when
# everything is there already.
#
#   scripts/setup.sh          what building vornasm, vorncod and vornasm-lsp needs
#   scripts/setup.sh --tests  also what the test suite, the editor tests and the
#                             fuzzers need
#
# Installing needs root (or sudo); without either the missing packages are
# named and the script fails, so the build does not fail later with a less
# clear message.
set -euo pipefail

packages=(cmake g++ make nlohmann-json3-dev)
if [ "${1:-}" = "--tests" ]; then
  packages+=(libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev
             ninja-build neovim python3 python3-jsonschema)
  # node and npm may come from elsewhere than Debian (a bundled npm); only a
  # machine with neither gets Debian's.
  command -v npm >/dev/null 2>&1 || packages+=(nodejs npm)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "setup: installing ${missing[*]}" >&2
if [ "$(id -u)" -eq 0 ]; then
  run=()
elif command -v sudo >/dev/null 2>&1; then
  run=(sudo)
else
  echo "setup: missing packages ${missing[*]}; install them as root (apt-get install ${missing[*]})" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
"${run[@]}" apt-get update -qq
"${run[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
