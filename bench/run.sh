#!/usr/bin/env bash
# Whole-process benchmark of vornasm, side by side with GNU as and llvm-mc.
#
#   bench/run.sh [--runs N] [--sizes "10000 100000 1000000"] [--results FILE] [--micro]
#                [--baseline REV] [--pairs N] [--no-targets]
#
# Builds vornasm (Release) in $BUILD_DIR (default build-bench), writes the
# benchmark sources with bench/gen.py into $WORK_DIR (default
# $BUILD_DIR/work, a directory on disk: every output file is really
# written), checks that each Vorn program assembles without errors, then
# runs every assembler --runs times per size and prints the median wall time,
# lines per second and peak memory (from one more run under GNU time -v):
#
#   vornasm PROG.s                    both passes, log file (listing) and code file
#   VORNASM_THREADS=0 vornasm PROG.s  the same in one thread (for comparison)
#   as -o X.o X.s                     GNU as, no listing
#   as -aln=X.lst -o X.o X.s          GNU as with a listing
#   llvm-mc -filetype=obj -o X.o X.s
#
# The x86-64 sources have the same number of lines as the Vorn programs and
# are built the same way (functions, local labels, calls, data, comments).
# Then the symbol-table benchmark: N label lines in sorted and in shuffled
# order (each followed by a call of another label), N = the same sizes.
# Then the debug-info benchmark: the program and the macro program with -g
# against the same run without it, and the debug-info file's size against
# the code file's.
# Then the macro benchmark: a program whose 100-line macro is invoked N / 100
# times, so that its expansions are N lines, against the same program with
# every invocation written out (gen.py macro / macro-written-out); the two
# must give the same code file, byte for byte, or the script fails.
#
# Then the targets of the core, each figure printed beside its target (see
# "Targets of the core" below): the small-block program (gen.py twin) and
# its x86-64 twin, whose lines are alike one for one; medians of --pairs
# (default 15) interleaved pairwise ratios; the I/O floor (bench/io_floor.c);
# instructions per line counted by callgrind (when valgrind is installed);
# and the revision --baseline REV (default 4f9d0f4, exported with git
# archive and built in $BUILD_DIR-baseline) for the figures measured
# against the revision before the core was made faster. --no-targets
# leaves the section out.
#
# Wall times are medians; other work on the machine shows up as noise, so
# the load average is printed with the results. With --results the tables
# are also written to FILE (markdown). With --micro the in-process benchmarks
# (bench/bench_hot.cpp, Google Benchmark) are built and run as well.
set -euo pipefail

cd "$(dirname "$0")/.."
ROOT=$PWD
RUNS=5
SIZES="10000 100000 1000000"
RESULTS=""
MICRO=0
BASELINE=4f9d0f4
PAIRS=15
TARGETS=1
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) RUNS=$2; shift 2 ;;
    --baseline) BASELINE=$2; shift 2 ;;
    --pairs) PAIRS=$2; shift 2 ;;
    --no-targets) TARGETS=0; shift ;;
    --sizes) SIZES=$2; shift 2 ;;
    --results) RESULTS=$2; shift 2 ;;
    --micro) MICRO=1; shift ;;
    -h|--help) sed -n '2,42p' "$0"; exit 0 ;;
    *) echo "run.sh: unknown argument $1" >&2; exit 2 ;;
  esac
done
for n in $SIZES; do
  # The macro programs expand a 100-line body n / 100 times.
  [ $((n % 100)) -eq 0 ] && [ "$n" -gt 0 ] || { echo "run.sh: every size must be a multiple of 100 ($n)" >&2; exit 2; }
done
BUILD_DIR=${BUILD_DIR:-$ROOT/build-bench}
WORK_DIR=${WORK_DIR:-$BUILD_DIR/work}
GEN="python3 $ROOT/bench/gen.py"

# ---- tools ----------------------------------------------------------------
if [ ! -x /usr/bin/time ]; then
  echo "GNU time (/usr/bin/time) is missing: installing it with 'apt-get install -y time'"
  apt-get install -y time >/dev/null
fi
for tool in as llvm-mc python3 cmake; do
  command -v "$tool" >/dev/null || { echo "run.sh: $tool not found" >&2; exit 1; }
done

echo "== build (Release) in $BUILD_DIR"
cmake -S "$ROOT" -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=Release -DVORNASM_TESTS=OFF \
  -DVORNASM_BENCH=$([ "$MICRO" = 1 ] && echo ON || echo OFF) >/dev/null
cmake --build "$BUILD_DIR" -j"$(nproc)" --target vornasm >/dev/null
[ "$MICRO" = 1 ] && cmake --build "$BUILD_DIR" -j"$(nproc)" --target vornasm_bench >/dev/null
VORNASM=$BUILD_DIR/vornasm
mkdir -p "$WORK_DIR"

# ---- measuring ------------------------------------------------------------
# median of the numbers on stdin
median() { sort -g | awk '{v[NR] = $1} END {if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

# wall SECONDS of one run of "$@" (output to /dev/null)
wall_once() {
  local t0 t1
  t0=$EPOCHREALTIME
  "$@" >/dev/null 2>&1 || true
  t1=$EPOCHREALTIME
  awk -v a="$t0" -v b="$t1" 'BEGIN {printf "%.6f\n", b - a}'
}

# Measures a group of commands (each one a string, as printf %q writes it):
# RUNS rounds in which every command runs once, in turn, so that a change of
# the machine's load during the measurement affects all of them alike; then
# one more run of each under GNU time -v for its peak memory. Prints
# "MEDIAN_WALL PEAK_KB" for each command, in order.
measure_group() {
  local -a times=()
  local r i peak
  for ((r = 0; r < RUNS; r++)); do
    for ((i = 1; i <= $#; i++)); do
      times[i]+="$(eval "wall_once ${!i}")"$'\n'
    done
  done
  for ((i = 1; i <= $#; i++)); do
    eval "/usr/bin/time -v -o \"\$WORK_DIR/time.txt\" ${!i}" >/dev/null 2>&1 || true
    peak=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$WORK_DIR/time.txt")
    echo "$(printf '%s' "${times[i]}" | median) $peak"
  done
}

# A command as one string for measure_group.
cmd() { printf '%q ' "$@"; }

OUT=$(mktemp)
say() { printf '%s\n' "$*" | tee -a "$OUT"; }

# ---- sources ----------------------------------------------------------------
echo "== writing sources in $WORK_DIR"
# A source is written again when bench/gen.py is newer than it.
fresh() { [ "$1" -nt "$ROOT/bench/gen.py" ]; }
for n in $SIZES; do
  fresh "$WORK_DIR/prog_$n.s" || $GEN program "$n" -o "$WORK_DIR/prog_$n.s"
  fresh "$WORK_DIR/x86_$n.s" || $GEN x86 "$n" -o "$WORK_DIR/x86_$n.s"
  for order in sorted shuffled; do
    fresh "$WORK_DIR/labels_${order}_$n.s" || $GEN labels "$n" "$order" -o "$WORK_DIR/labels_${order}_$n.s"
  done
  fresh "$WORK_DIR/macro_$n.s" || $GEN macro "$n" -o "$WORK_DIR/macro_$n.s"
  fresh "$WORK_DIR/macro_written_out_$n.s" || $GEN macro-written-out "$n" -o "$WORK_DIR/macro_written_out_$n.s"
done
for n in $SIZES; do
  for f in "$WORK_DIR/prog_$n.s" "$WORK_DIR/labels_sorted_$n.s" "$WORK_DIR/labels_shuffled_$n.s" \
           "$WORK_DIR/macro_$n.s" "$WORK_DIR/macro_written_out_$n.s"; do
    rm -f "${f%.s}.cod"
    if ! "$VORNASM" "$f" >/dev/null; then
      echo "run.sh: $f does not assemble without errors (see ${f%.s}.log)" >&2
      exit 1
    fi
  done
  # The expansions must give exactly the code of the lines written out.
  if ! cmp -s "$WORK_DIR/macro_$n.cod" "$WORK_DIR/macro_written_out_$n.cod"; then
    echo "run.sh: macro_$n.cod and macro_written_out_$n.cod differ:" >&2
    cmp "$WORK_DIR/macro_$n.cod" "$WORK_DIR/macro_written_out_$n.cod" >&2 || true
    exit 1
  fi
  as -o "$WORK_DIR/x86_$n.o" "$WORK_DIR/x86_$n.s" || { echo "run.sh: as fails on x86_$n.s" >&2; exit 1; }
  llvm-mc -filetype=obj -o "$WORK_DIR/x86_$n.o" "$WORK_DIR/x86_$n.s" ||
    { echo "run.sh: llvm-mc fails on x86_$n.s" >&2; exit 1; }
done

# ---- whole runs -------------------------------------------------------------
say "# vornasm benchmark"
say ""
say "Machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), $(uname -sr)"
say "Tools: $(as --version | head -1); $(llvm-mc --version | grep -m1 -i 'llvm version' | sed 's/^ *//')"
say "Load average before the runs: $(cut -d' ' -f1-3 /proc/loadavg)"
say "Wall time: median of $RUNS runs, the assemblers of one table row group taking turns; peak memory: maximum resident set size (GNU time -v) of one more run."
say ""
say "## Whole assembly (two passes, listing, code file) vs. x86-64 assemblers on as many lines"
say ""
say "| lines | assembler | median wall [s] | lines/s | peak RSS [MiB] | time / vornasm |"
say "|---:|---|---:|---:|---:|---:|"
declare -A T
for n in $SIZES; do
  { read -r tv pv; read -r t1 p1; read -r ta pa; read -r tl pl; read -r tm pm; } < <(measure_group \
    "$(cmd "$VORNASM" "$WORK_DIR/prog_$n.s")" \
    "$(cmd env VORNASM_THREADS=0 "$VORNASM" "$WORK_DIR/prog_$n.s")" \
    "$(cmd as -o "$WORK_DIR/x86_$n.o" "$WORK_DIR/x86_$n.s")" \
    "$(cmd as -aln="$WORK_DIR/x86_$n.lst" -o "$WORK_DIR/x86_$n.o" "$WORK_DIR/x86_$n.s")" \
    "$(cmd llvm-mc -filetype=obj -o "$WORK_DIR/x86_$n.o" "$WORK_DIR/x86_$n.s")")
  T[v$n]=$tv; T[a$n]=$ta; T[l$n]=$tl; T[m$n]=$tm; T[pv$n]=$pv
  for row in "vornasm:$tv:$pv" "vornasm, one thread (VORNASM_THREADS=0):$t1:$p1" "as:$ta:$pa" "as -aln=FILE:$tl:$pl" "llvm-mc -filetype=obj:$tm:$pm"; do
    IFS=: read -r name t p <<<"$row"
    say "$(awk -v n="$n" -v name="$name" -v t="$t" -v p="$p" -v v="$tv" \
      'BEGIN {printf "| %d | %s | %.4f | %.0f | %.1f | %.2f |", n, name, t, n / t, p / 1024, t / v}')"
  done
done

# ---- labels -------------------------------------------------------------------
say ""
say "## Symbol table: N label lines, each followed by a call of another label"
say ""
say "| labels | order | median wall [s] | labels/s | peak RSS [MiB] | shuffled / sorted |"
say "|---:|---|---:|---:|---:|---:|"
for n in $SIZES; do
  { read -r ts ps; read -r th ph; } < <(measure_group \
    "$(cmd "$VORNASM" "$WORK_DIR/labels_sorted_$n.s")" \
    "$(cmd "$VORNASM" "$WORK_DIR/labels_shuffled_$n.s")")
  T[ls$n]=$ts; T[lh$n]=$th
  say "$(awk -v n="$n" -v t="$ts" -v p="$ps" 'BEGIN {printf "| %d | sorted | %.4f | %.0f | %.1f | |", n, t, n / t, p / 1024}')"
  say "$(awk -v n="$n" -v t="$th" -v p="$ph" -v s="$ts" 'BEGIN {printf "| %d | shuffled | %.4f | %.0f | %.1f | %.3f |", n, t, n / t, p / 1024, t / s}')"
done

# ---- macros ---------------------------------------------------------------------
say ""
say "## Macro expansion: a 100-line macro invoked N / 100 times vs. the N lines written out (same code file)"
say ""
say "| lines | source | median wall [s] | lines/s | peak RSS [MiB] | macro / written out |"
say "|---:|---|---:|---:|---:|---:|"
for n in $SIZES; do
  { read -r tw pw; read -r tx px; } < <(measure_group \
    "$(cmd "$VORNASM" "$WORK_DIR/macro_written_out_$n.s")" \
    "$(cmd "$VORNASM" "$WORK_DIR/macro_$n.s")")
  T[mw$n]=$tw; T[mx$n]=$tx
  say "$(awk -v n="$n" -v t="$tw" -v p="$pw" 'BEGIN {printf "| %d | written out | %.4f | %.0f | %.1f | |", n, t, n / t, p / 1024}')"
  say "$(awk -v n="$n" -v t="$tx" -v p="$px" -v w="$tw" \
    'BEGIN {printf "| %d | macro, %d invocations | %.4f | %.0f | %.1f | %.3f |", n, n / 100, t, n / t, p / 1024, t / w}')"
done

# ---- debug information ----------------------------------------------------------
say ""
say "## Debug information: -g (the debug-info file) against the same run without it"
say ""
say "| lines | source | without -g [s] | with -g [s] | -g / without | code file [MB] | debug-info file [MB] | debug / code |"
say "|---:|---|---:|---:|---:|---:|---:|---:|"
for n in $SIZES; do
  for src in prog macro; do
    { read -r tp pp; read -r tg pg; } < <(measure_group \
      "$(cmd "$VORNASM" "$WORK_DIR/${src}_$n.s")" \
      "$(cmd "$VORNASM" -g "$WORK_DIR/${src}_$n.s")")
    T[g$src$n]=$(awk -v g="$tg" -v p="$tp" 'BEGIN {print g / p}')
    cs=$(stat -c %s "$WORK_DIR/${src}_$n.cod"); ds=$(stat -c %s "$WORK_DIR/${src}_$n.dbg.json")
    T[s$src$n]=$(awk -v c="$cs" -v d="$ds" 'BEGIN {print d / c}')
    say "$(awk -v n="$n" -v s="$src" -v p="$tp" -v g="$tg" -v c="$cs" -v d="$ds" \
      'BEGIN {printf "| %d | %s | %.4f | %.4f | %.2f | %.1f | %.1f | %.2f |", n, s, p, g, g / p, c / 1e6, d / 1e6, d / c}')"
  done
done

# ---- scaling and targets -------------------------------------------------------
say ""
say "## Scaling (time for 10x the lines; linear is 10)"
say ""
say "| from | to | program | labels sorted | labels shuffled |"
say "|---:|---:|---:|---:|---:|"
prev=""
for n in $SIZES; do
  if [ -n "$prev" ]; then
    say "$(awk -v a="$prev" -v b="$n" -v p1="${T[v$prev]}" -v p2="${T[v$n]}" -v s1="${T[ls$prev]}" \
      -v s2="${T[ls$n]}" -v h1="${T[lh$prev]}" -v h2="${T[lh$n]}" \
      'BEGIN {printf "| %d | %d | %.2f | %.2f | %.2f |", a, b, p2 / p1, s2 / s1, h2 / h1}')"
  fi
  prev=$n
done
big=${SIZES##* }
say ""
say "## Targets at $big lines"
say ""
say "$(awk -v v="${T[v$big]}" -v a="${T[a$big]}" -v l="${T[l$big]}" -v p="${T[pv$big]}" 'BEGIN {
  printf "- as / vornasm = %.2f (target >= 3): %s\n", a / v, (a / v >= 3) ? "met" : "NOT met"
  printf "- as -aln / vornasm = %.2f (target >= 10): %s\n", l / v, (l / v >= 10) ? "met" : "NOT met"
  printf "- vornasm peak RSS = %.1f MiB (target < 64): %s", p / 1024, (p / 1024 < 64) ? "met" : "NOT met"
}')"
worst=0; worst_order=1; prev=""
for n in $SIZES; do
  worst_order=$(awk -v w="$worst_order" -v s="${T[ls$n]}" -v h="${T[lh$n]}" \
    'BEGIN {r = h / s; if (r < 1) r = 1 / r; print (r > w ? r : w)}')
  if [ -n "$prev" ]; then
    worst=$(awk -v w="$worst" -v a="$prev" -v b="$n" -v p1="${T[v$prev]}" -v p2="${T[v$n]}" \
      -v s1="${T[ls$prev]}" -v s2="${T[ls$n]}" -v h1="${T[lh$prev]}" -v h2="${T[lh$n]}" \
      'BEGIN {k = b / a; m = w; if (p2 / p1 / k > m) m = p2 / p1 / k; if (s2 / s1 / k > m) m = s2 / s1 / k;
              if (h2 / h1 / k > m) m = h2 / h1 / k; print m}')
  fi
  prev=$n
done
say "$(awk -v w="$worst" -v o="$worst_order" 'BEGIN {
  printf "- 10x the lines cost at most %.2fx the time (target <= 11x): %s\n", 10 * w, (10 * w <= 11) ? "met" : "NOT met"
  printf "- sorted and shuffled labels differ by at most %.1f%% (target <= 10%%): %s", (o - 1) * 100, (o <= 1.10) ? "met" : "NOT met"
}')"
say "$(awk -v x="${T[mx$big]}" -v w="${T[mw$big]}" 'BEGIN {
  printf "- macro / written out = %.2f (target <= 1.2): %s", x / w, (x / w <= 1.2) ? "met" : "NOT met"
}')"
say "$(awk -v g="${T[gprog$big]}" -v s="${T[sprog$big]}" 'BEGIN {
  printf "- -g / without on the program = %.2f (target <= 1.5): %s\n", g, (g <= 1.5) ? "met" : "NOT met"
  printf "- debug-info file / code file = %.2f (target <= 4): %s", s, (s <= 4) ? "met" : "NOT met"
}')"
say "Load average after the runs: $(cut -d' ' -f1-3 /proc/loadavg)"

# ---- targets of the core ------------------------------------------------------
# Median of PAIRS ratios time(B) / time(A), A and B run in turn (A, B, A,
# B, ...) so that a drift of the machine's speed affects both sides of a
# pair alike. Arguments: two command strings (as cmd writes them).
pair_ratio() {
  local -a r=()
  local i ta tb
  for ((i = 0; i < PAIRS; i++)); do
    ta=$(eval "wall_once $1")
    tb=$(eval "wall_once $2")
    r+=("$(awk -v a="$ta" -v b="$tb" 'BEGIN {printf "%.6f", b / a}')")
  done
  printf '%s\n' "${r[@]}" | median
}
# "- NAME = VALUE (target OP GOAL): met|NOT met"
target_line() {
  say "$(awk -v name="$1" -v v="$2" -v op="$3" -v goal="$4" -v note="${5:-}" 'BEGIN {
    ok = (op == ">=") ? v >= goal : (op == "<") ? v < goal : v <= goal
    printf (v >= 100 ? "- %s = %.0f (target %s %s%s): %s" : "- %s = %.2f (target %s %s%s): %s"), name, v, op, goal, note, ok ? "met" : "NOT met"
  }')"
}
# Instructions per line of one run of "$@" (one thread) under callgrind.
instructions_per_line() {
  local lines=$1
  shift
  VORNASM_THREADS=0 valgrind --tool=callgrind --callgrind-out-file="$WORK_DIR/callgrind.out" "$@" \
    > /dev/null 2> "$WORK_DIR/callgrind.txt" || true
  awk -v n="$lines" '/Collected :/ {printf "%.0f", $NF / n}' "$WORK_DIR/callgrind.txt"
}

if [ "$TARGETS" = 1 ]; then
  echo "== targets: building the baseline $BASELINE and the I/O floor"
  BASE_DIR=$BUILD_DIR-baseline
  BASE_VORNASM=""
  if git -C "$ROOT" rev-parse --verify --quiet "$BASELINE^{commit}" >/dev/null; then
    rm -rf "$BASE_DIR/src"
    mkdir -p "$BASE_DIR/src"
    git -C "$ROOT" archive --format=tar "$BASELINE" | tar -x -C "$BASE_DIR/src"
    cmake -S "$BASE_DIR/src" -B "$BASE_DIR/build" -DCMAKE_BUILD_TYPE=Release -DVORNASM_TESTS=OFF >/dev/null
    cmake --build "$BASE_DIR/build" -j"$(nproc)" --target vornasm >/dev/null
    BASE_VORNASM=$BASE_DIR/build/vornasm
  else
    echo "run.sh: no revision $BASELINE here: the figures against it are left out" >&2
  fi
  cc -O2 -o "$BUILD_DIR/io_floor" "$ROOT/bench/io_floor.c"
  for n in 2000 10000 100000 1000000; do
    fresh "$WORK_DIR/twin_$n.s" || $GEN twin "$n" -o "$WORK_DIR/twin_$n.s"
    fresh "$WORK_DIR/twin_x86_$n.s" || $GEN twin-x86 "$n" -o "$WORK_DIR/twin_x86_$n.s"
    "$VORNASM" "$WORK_DIR/twin_$n.s" >/dev/null || { echo "run.sh: twin_$n.s does not assemble" >&2; exit 1; }
  done
  big_macro=${SIZES##* }
  T1M=$WORK_DIR/twin_1000000.s
  X1M=$WORK_DIR/twin_x86_1000000.s

  say ""
  say "## Targets of the core (medians of $PAIRS interleaved pairwise ratios)"
  say ""
  r=$(pair_ratio "$(cmd env VORNASM_THREADS=0 "$VORNASM" "$T1M")" "$(cmd as -o "$WORK_DIR/twin.o" "$X1M")")
  target_line "one thread, 1,000,000 lines: as / vornasm" "$r" ">=" 2.2 "; aim 2.5"
  if command -v valgrind >/dev/null; then
    ipl=$(instructions_per_line 100000 "$VORNASM" "$WORK_DIR/twin_100000.s")
    target_line "instructions per line at 100,000 lines (callgrind, one thread)" "$ipl" "<=" 2500
    fresh "$WORK_DIR/prog_100000.s" || $GEN program 100000 -o "$WORK_DIR/prog_100000.s"
    gen_now=$(instructions_per_line 100000 "$VORNASM" "$WORK_DIR/prog_100000.s")
    if [ -n "$BASE_VORNASM" ]; then
      gen_base=$(instructions_per_line 100000 "$BASE_VORNASM" "$WORK_DIR/prog_100000.s")
      target_line "generated program (gen.py program 100000): instructions per line at $BASELINE / now ($gen_base / $gen_now)" \
        "$(awk -v a="$gen_base" -v b="$gen_now" 'BEGIN {print a / b}')" ">=" 1.5
    fi
  else
    say "- instructions per line: valgrind is not installed, not measured"
  fi
  if command -v taskset >/dev/null && [ "$(nproc)" -ge 4 ]; then
    r=$(pair_ratio "$(cmd taskset -c 0-3 "$BUILD_DIR/io_floor" "$T1M" "$WORK_DIR/floor")" \
                   "$(cmd env VORNASM_THREADS=3 taskset -c 0-3 "$VORNASM" "$T1M")")
    target_line "4 cores (taskset -c 0-3, VORNASM_THREADS=3), 1,000,000 lines: vornasm / I/O floor" "$r" "<=" 1.8 "; aim 1.3"
  fi
  if [ -n "$BASE_VORNASM" ]; then
    r=$(pair_ratio "$(cmd "$BASE_VORNASM" "$T1M")" "$(cmd "$VORNASM" "$T1M")")
    target_line "all cores, 1,000,000 lines: vornasm / vornasm at $BASELINE" "$r" "<=" 1.0
  fi
  r=$(pair_ratio "$(cmd "$VORNASM" "$WORK_DIR/macro_written_out_$big_macro.s")" "$(cmd "$VORNASM" "$WORK_DIR/macro_$big_macro.s")")
  target_line "with workers, $big_macro lines: macro program / written out" "$r" "<=" 1.15
  for n in 2000 10000; do
    r=$(pair_ratio "$(cmd as -o "$WORK_DIR/twin.o" "$WORK_DIR/twin_x86_$n.s")" "$(cmd "$VORNASM" "$WORK_DIR/twin_$n.s")")
    target_line "as processes, $n lines: vornasm / as" "$r" "<=" 0.85
  done
  /usr/bin/time -v -o "$WORK_DIR/time.txt" "$VORNASM" "$T1M" >/dev/null 2>&1 || true
  peak=$(awk -F': ' '/Maximum resident set size/ {print $2 / 1024}' "$WORK_DIR/time.txt")
  target_line "peak memory, 1,000,000 lines [MiB]" "$peak" "<" 64
  say "Load average after the targets: $(cut -d' ' -f1-3 /proc/loadavg)"
fi

if [ "$MICRO" = 1 ]; then
  say ""
  say "## In-process hot paths (Google Benchmark, 10,000-line program; median of 5 repetitions)"
  say ""
  say '```'
  "$BUILD_DIR/bench/vornasm_bench" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
    2>/dev/null | grep -E '^(Benchmark|-+$|BM_.*_median)' | tee -a "$OUT"
  say '```'
fi

if [ -n "$RESULTS" ]; then
  cp "$OUT" "$RESULTS"
  echo "(written to $RESULTS)"
fi
rm -f "$OUT"
