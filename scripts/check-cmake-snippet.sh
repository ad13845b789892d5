#!/usr/bin/env bash
# Builds a small firmware project with the CMake snippet of docs/usage.md
# (taken from the document itself) under each generator given, twice, and
# checks that a second build does nothing and that touching an include
# assembles again the programs that include it, and only those.
#
#   scripts/check-cmake-snippet.sh VORNASM [GENERATOR]...
#   (default generators: Ninja, Unix Makefiles)
#   CMAKE   the cmake program (default: cmake from PATH)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
vornasm=$(cd "$(dirname "${1:?usage: check-cmake-snippet.sh VORNASM [GENERATOR]...}")" && pwd)/$(basename "$1")
shift
cmake=${CMAKE:-cmake}
generators=("$@")
[[ ${#generators[@]} -gt 0 ]] || generators=("Ninja" "Unix Makefiles")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

fail() {
  echo "check-cmake-snippet: $*" >&2
  exit 1
}

# The project: two programs, one of which includes a file.
src=$scratch/src
mkdir -p "$src/include"
awk '/^```cmake$/ {on = 1; next} /^```$/ {on = 0} on' "$root/docs/usage.md" > "$scratch/snippet.cmake"
[[ -s $scratch/snippet.cmake ]] || fail "no cmake block in docs/usage.md"
{
  echo 'cmake_minimum_required(VERSION 3.20)'
  echo 'project(firmware NONE)'
  cat "$scratch/snippet.cmake"
} > "$src/CMakeLists.txt"
printf '        .include "defs.inc"\nmain:\n        move DELAY, r2\n        bral main\n' > "$src/blink.s"
printf '        .set DELAY, 200\n' > "$src/include/defs.inc"
printf 'start:\n        stop\n' > "$src/fir.s"

for gen in "${generators[@]}"; do
  build=$scratch/build-${gen// /-}
  "$cmake" -S "$src" -B "$build" -G "$gen" -DVORNASM="$vornasm" > "$scratch/configure.txt" 2>&1 ||
    { cat "$scratch/configure.txt"; fail "$gen: configure failed"; }
  step() {  # step NAME EXPECTED...: builds and checks which programs were assembled
    local name=$1
    shift
    "$cmake" --build "$build" > "$scratch/$name.txt" 2>&1 || { cat "$scratch/$name.txt"; fail "$gen: $name: the build failed"; }
    local got
    got=$(grep -o 'Assembling [a-z]*\.s' "$scratch/$name.txt" | sort | tr '\n' ' ' || true)
    [[ "$got" == "$*" ]] || { cat "$scratch/$name.txt"; fail "$gen: $name: assembled [$got], expected [$*]"; }
  }
  step first "Assembling blink.s Assembling fir.s "
  [[ -s $build/blink.cod && -s $build/blink.log && -s $build/blink.d ]] || fail "$gen: no code file, log or dependency file"
  step again ""
  sleep 1
  touch "$src/include/defs.inc"
  step touched "Assembling blink.s "
  step settled ""
  echo "check-cmake-snippet: $gen: builds, rebuilds nothing, and rebuilds blink.s after its include changed"
done
