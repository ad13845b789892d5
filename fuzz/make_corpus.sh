#!/usr/bin/env bash
# Builds the seed corpora and the dictionary of the fuzz targets:
#   OUT/seeds-source   one source per file section of tests/asm/*.t, per row
#                      of tests/unit/encodings.txt, per examples/*.s, per
#                      example of docs/errors.md and per fuzz/seeds/*.s
#   OUT/seeds-include  the same sources as main part and as include part,
#                      the multi-file cases as main + "=inc=" + include,
#                      and fuzz/seeds/*.pair (written in that form)
#   OUT/seeds-operands the operand fields of the source seeds' statements,
#                      each after a byte that picks the instruction set and
#                      the pass (see fuzz/fuzz_operands.cpp)
#   OUT/vorn.dict      mnemonics, directives and registers (from the keyword
#                      tables), numbers, operators, punctuation and the
#                      pieces of macros, conditions and repetitions
# Usage: fuzz/make_corpus.sh OUT
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="${1:?usage: make_corpus.sh OUT}"
src="$out/seeds-source"
inc="$out/seeds-include"
ops="$out/seeds-operands"
rm -rf "$src" "$inc" "$ops"
mkdir -p "$src" "$inc" "$ops"

# File sections of the end-to-end cases, written as the case runner reads
# them: "#|" lines dropped, <CR> a carriage return, <FF> the byte 0xFF.
for t in "$root"/tests/asm/*.t; do
  name="$(basename "$t" .t)"
  awk -v dir="$src" -v name="$name" '
    /^=== / {
      if (out != "") close(out)
      out = ""
      if ($2 == "file") { n++; out = dir "/t-" name "-" n }
      next
    }
    /^#\|/ { next }
    out != "" { print > out }
  ' "$t"
done
for f in "$src"/t-*; do
  sed -i -e 's/<CR>/\r/g' -e 's/<FF>/\xff/g' "$f"
done

# One statement per row of the encoding table, with the instruction set and
# the address the row asks for.
n=0
grep -E '^F[0-9]+ ' "$root/tests/unit/encodings.txt" | while IFS= read -r row; do
  n=$((n + 1))
  rest="${row#* }"
  prefix=""
  if [[ "$rest" == dsp\ * ]]; then
    prefix+=$'        .isa dsp\n'
    rest="${rest#dsp }"
  fi
  if [[ "$rest" == @* ]]; then
    addr="${rest%% *}"
    prefix+="        .org ${addr#@}"$'\n'
    rest="${rest#* }"
  fi
  stmt="${rest%% -> *}"
  printf '%s        %s\n' "$prefix" "$stmt" > "$src/enc-$n"
done

for f in "$root"/examples/*.s; do
  cp "$f" "$src/ex-$(basename "$f" .s)"
done

# The examples of docs/errors.md: every "```vorn" block (an example that
# raises its message, or "```vorn ok", the corrected source) as a source;
# a "```vorn file=NAME" block is the included file of the block before it,
# kept for the include target below.
awk -v dir="$src" '
  /^## [0-9]+: / { num = $2; sub(":", "", num); k = 0; next }
  /^```vorn/ {
    k++
    out = dir "/doc-" num "-" k
    if ($2 ~ /^file=/) { out = dir "/docfile-" num "-" k; name = $2; sub("file=", "", name); print name > (out ".name"); close(out ".name") }
    next
  }
  /^```/ { if (out != "") close(out); out = ""; next }
  out != "" { print > out }
' "$root/docs/errors.md"

# Hand-written sources for the macro, conditional and repetition layer
# (<CR> a carriage return, <FF> the byte 0xFF, as in the end-to-end cases).
for f in "$root"/fuzz/seeds/*.s; do
  sed -e 's/<CR>/\r/g' -e 's/<FF>/\xff/g' "$f" > "$src/seed-$(basename "$f" .s)"
done

# A few sources near the limits: more expressions than a line keeps, a
# nesting deeper than the parse stack, names and strings past their
# lengths, many regions.
{
  printf '        .data\n        .byte 1'
  for i in $(seq 2 40); do printf ', %d' "$i"; done
  printf '\n'
} > "$src/limit-expressions"
{
  printf '        .org '
  for i in $(seq 60); do printf '('; done
  printf '1'
  for i in $(seq 60); do printf ')'; done
  printf '\n        stop\n'
} > "$src/limit-nesting"
{
  printf '%0300d:\n' 0 | tr 0 a
  printf '        .ascii "%0300d"\n' 0
  printf '        bral %0300d\n' 0 | tr 0 b
} > "$src/limit-lengths"
{
  for a in 5 3 5 1 0x10 2; do printf '        .org %s\n        stop\n' "$a"; done
  printf '        .data\n'
  for a in 7 2 7; do printf '        .org %s\n        .byte 1\n' "$a"; done
} > "$src/limit-regions"

# Include-target seeds: each source as the main part and as the include
# part; each case with several files as its first two files.
for f in "$src"/*; do
  b="$(basename "$f")"
  [[ "$b" == docfile-* ]] && continue
  cp "$f" "$inc/main-$b"
  { printf '\n=inc=\n'; cat "$f"; } > "$inc/inc-$b"
done
# An example of docs/errors.md with a further file: the example as main
# part, the file as inc.s (its name changed to that in the example).
for f in "$src"/docfile-*; do
  [[ "$f" == *.name ]] && continue
  b="$(basename "$f")"
  num="${b#docfile-}"
  num="${num%-*}"
  k="${b##*-}"
  first="$src/doc-$num-$((k - 1))"
  name="$(cat "$f.name")"
  [[ -f "$first" ]] || continue
  { sed "s|\"$name\"|\"inc.s\"|g" "$first"; printf '\n=inc=\n'; sed "s|\"$name\"|\"inc.s\"|g" "$f"; } > "$inc/pair-doc-$num"
done
rm -f "$src"/docfile-*
for f in "$root"/fuzz/seeds/*.pair; do
  sed -e 's/<CR>/\r/g' -e 's/<FF>/\xff/g' "$f" > "$inc/pair-seed-$(basename "$f" .pair)"
done
for t in "$root"/tests/asm/*.t; do
  name="$(basename "$t" .t)"
  if [[ -f "$src/t-$name-2" ]]; then
    { cat "$src/t-$name-1"; printf '\n=inc=\n'; cat "$src/t-$name-2"; } > "$inc/pair-$name"
  fi
done

# Operand-target seeds: every distinct operand field of a statement in the
# source seeds (the text after the mnemonic or directive), behind a first
# byte that takes each of its eight values in turn.
n=0
cat "$src"/* | grep -aE '^[[:space:]]+\.?[a-z0-9]+[[:space:]]+[^;[:space:]]' |
  sed -E 's/^[[:space:]]+\.?[a-z0-9]+[[:space:]]+//' | LC_ALL=C sort -u | head -4000 |
  while IFS= read -r field; do
    n=$((n + 1))
    printf "\\x$(printf %02x $((n % 8)))%s" "$field" > "$ops/op-$n"
  done

# The dictionary: every keyword of the keyword tables (the names of the
# BOTH/DSP rows and the quoted directive names in src/lex/keywords.cpp),
# directives also with their dot.
dict="$out/vorn.dict"
kw="$root/src/lex/keywords.cpp"
words=$(grep -oE '(BOTH|DSP)\([a-z0-9]+' "$kw" | sed -E 's/.*\(//' | sort -u)
drtv=$(grep -oE '^ *\{"[a-z0-9]+", tok_' "$kw" | sed -E 's/.*"([a-z0-9]+)".*/\1/' | sort -u)
if (( $(wc -l <<< "$words") < 100 || $(wc -l <<< "$drtv") < 26 )); then
  echo "make_corpus.sh: cannot read the keyword names from $kw" >&2
  exit 1
fi
for d in macro endm exitm if elif else endif ifdef ifndef rept irp endr error include; do
  if ! grep -qx "$d" <<< "$drtv"; then
    echo "make_corpus.sh: directive .$d missing from the names read in $kw" >&2
    exit 1
  fi
done
{
  echo '# Generated by fuzz/make_corpus.sh from src/lex/keywords.cpp.'
  sed 's/.*/"&"/' <<< "$words"
  sed 's/.*/".&"/' <<< "$drtv"
  for p in ',' '(' ')' '+' '-' '*' '/' '%' '&' '|' '^' '~' '<<' '>>' '<' '>' ':' ';' '.' \
           '0x' '0b' '1f' '1b' '9b' '0f' '10f' '0xFFFF' '65536' '2147483648' '-1' "'A'" "'\\\\n'" \
           '\"' '\\' '\\n' '\\0' '$' '_' 'L1I0000' '(r8)' '(r8)+' '-(r9)' '(r8+u0)' \
           '.include \"inc.s\"' '.include \"main.s\"' '.include \"fuzz.s\"' '.isa dsp' \
           '.include \"nest1.inc\"' '.include \"nest2.inc\"' '.include \"nest16.inc\"' \
           '\\@' '\\a' '\\p' '\\\\' '=' '=1' ', ' 'a, b=1' '.macro m a, b=1' '.macro m' 'm 1, 2' 'm' \
           '.rept 2' '.rept 65535' '.irp p, 1, 2' '.if 0' '.if 1' '.ifdef m' '.error \"x\"' 'lab\\@:' \
           '==' '!=' '<=' '>=' '&&' '||' '!' 'defined(' 'defined(m)' '. + 1' '.assign v, v + 1' \
           '.space 4, 1' '.incbin \"inc.s\"' '.incbin \"inc.s\", 1, 2' '.assert 1 < 0' '.warning \"w\"'; do
    printf '"%s"\n' "$p"
  done
  printf '"\\x0a"\n"\\x0d\\x0a"\n"\\x0d"\n"\\x09"\n"\\x00"\n"\\xff"\n"\\x80"\n"\\x0a=inc=\\x0a"\n"        "\n'
} > "$dict"
echo "corpus: $(ls "$src" | wc -l) source seeds, $(ls "$inc" | wc -l) include seeds, $(ls "$ops" | wc -l) operand seeds, $(grep -c '^"' "$dict") dictionary entries"
