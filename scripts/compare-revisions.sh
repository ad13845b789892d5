#!/usr/bin/env bash
# Builds two revisions of this repository and checks that they produce the
# same outputs, byte for byte, on a fixed set of sources. Every difference is
# reported; the exit status is 0 when all outputs are identical, 1 when
# anything differs, 2 for a wrong command line or a revision that does not
# build.
#
# Usage:
#   scripts/compare-revisions.sh [OPTIONS] REV_A [REV_B]
#
#   REV_A, REV_B   any git revision (sha, branch, tag, HEAD~3, ...). Without
#                  REV_B the working tree is compared as it is: tracked files
#                  with their uncommitted changes plus untracked files that are
#                  not ignored (deleted files are absent).
#
# Options:
#   --quick        leave out the 1,000,000-line program, write the label
#                  programs with 20,000 labels instead of 100,000, and take
#                  every fourth fuzz seed
#   --threads "LIST"
#                  the VORNASM_THREADS settings each source runs with; the
#                  word "default" leaves the variable unset (default: "0
#                  default"). Each setting is compared between the revisions,
#                  and within each revision all settings must agree.
#   --sizes "LIST" line counts of the generated programs (default: "10000
#                  100000 1000000"; with --quick "10000 100000")
#   --args "ARGS"  extra arguments for REV_B's runs only, put before the source
#                  name (split at blanks, no quoting); e.g. --args -q shows
#                  what an option changes against REV_A without it
#   --args-a "ARGS" the same for REV_A's runs (give both for the same
#                  arguments on both sides)
#   --inputs-from A|B
#                  the revision whose test cases, examples, fuzz seed script
#                  and program generator make the sources (default: B). With
#                  A, sources that only a newer revision adds are left out.
#   --grown        also the inputs the fuzzer has grown in build-fuzz/corpus/
#   --no-vorncod   do not compare vorncod (otherwise, when both revisions
#                  have it, both read the code file of REV_A's run of every
#                  source and their disassembly and memory images are compared)
#   --timeout S    seconds a single run may take (default 60); a run that
#                  times out is reported as a difference
#   --jobs N       sources run at once (default: the number of cores)
#   --rebuild      build both revisions again even if a cached build exists
#   --keep         keep the work folder (sources, every run's outputs,
#                  report.txt) and print its path; by default it is removed
#
# Examples:
#   scripts/compare-revisions.sh main                # main against the working tree
#   scripts/compare-revisions.sh --quick HEAD~3 HEAD
#   scripts/compare-revisions.sh --args -q main      # everything -q changes
#   scripts/compare-revisions.sh --inputs-from A main  # only sources main has too
#
# Output: one line per group of sources (how many, how many identical), then
# every difference, each with the source (GROUP/NAME), the thread settings,
# the output that differs (exit status, standard output, standard error,
# file NAME, present or absent) and its first differing line from both sides:
#   A/B      the revisions differ (the same difference under several thread
#            settings is one entry listing them all)
#   threads  one revision gives different results under two thread settings
#   timeout  a run did not end within --timeout
#
# What runs: each source is copied into a fresh folder of its own for every
# (revision, thread setting) and assembled there with `timeout`; the exit
# status, standard output, standard error and every file left in the folder
# (log file, code file or its absence, leftover temporaries, the sources
# themselves) are compared. The sources:
#   - generated programs: bench/gen.py program N for the --sizes, and
#     bench/gen.py labels 100000 in sorted and shuffled order (cached by the
#     content of gen.py in build-compare/gen/);
#   - the file sections of tests/asm/*.t, one folder per case, the first file
#     assembled (read like the end-to-end runner does);
#   - examples/*.s, each run from a copy of the whole examples/ folder's
#     parent, as the include names are relative to the starting folder;
#   - a few command lines: no argument, a missing file, a source in a folder
#     whose name has a blank;
#   - the seeds of fuzz/make_corpus.sh: a single source as fuzz.s, and a main
#     part + "=inc=" + include part as main.s (which starts with
#     `.include "inc.s"`) and inc.s, with the chain of nested includes
#     nest1.inc .. nest16.inc, as the fuzz targets cut them.
#
# Builds: each revision is exported with `git archive` into
# build-compare/tree-TREE/ and built there (Release, vornasm and vorncod
# only). TREE is git's hash of the revision's content, so an unchanged
# revision is never built twice and two commits with the same files share a
# build. The working tree is snapshotted through a temporary index (`git add
# -A` into a copy of the index, then `git write-tree`), which stores its files
# in the object database like `git stash` does but leaves the index, the
# branch and the files alone; it is rebuilt whenever its content changes.
# `rm -rf build-compare` drops all cached builds.
set -euo pipefail

die_usage() {
  echo "compare-revisions.sh: $*" >&2
  echo "usage: scripts/compare-revisions.sh [--quick] [--keep] [--threads LIST] [--sizes LIST]" \
       "[--args ARGS] [--args-a ARGS] [--inputs-from A|B] [--grown] [--no-vorncod]" \
       "[--timeout S] [--jobs N] [--rebuild] REV_A [REV_B]" >&2
  exit 2
}
die() {
  echo "compare-revisions.sh: $*" >&2
  exit 2
}

quick=0 keep=0 grown=0 vorncod=1 rebuild=0
threads="0 default"
sizes=""
args_a="" args_b=""
inputs_from=B
timeout_s=60
jobs=$(nproc)
revs=()
while (($#)); do
  case "$1" in
    --quick) quick=1 ;;
    --keep) keep=1 ;;
    --grown) grown=1 ;;
    --no-vorncod) vorncod=0 ;;
    --rebuild) rebuild=1 ;;
    --threads | --sizes | --args | --args-a | --inputs-from | --timeout | --jobs)
      (($# >= 2)) || die_usage "$1 needs a value"
      case "$1" in
        --threads) threads=$2 ;;
        --sizes) sizes=$2 ;;
        --args) args_b=$2 ;;
        --args-a) args_a=$2 ;;
        --inputs-from) inputs_from=$2 ;;
        --timeout) timeout_s=$2 ;;
        --jobs) jobs=$2 ;;
      esac
      shift ;;
    -h | --help)
      sed -n '2,/^set -euo/{/^set -euo/d;s/^# \{0,1\}//;p}' "$0"
      exit 0 ;;
    --) shift; revs+=("$@"); break ;;
    -*) die_usage "unknown option $1" ;;
    *) revs+=("$1") ;;
  esac
  shift
done
((${#revs[@]} >= 1 && ${#revs[@]} <= 2)) || die_usage "give one or two revisions"
[[ $inputs_from == A || $inputs_from == B ]] || die_usage "--inputs-from takes A or B"
[[ $timeout_s =~ ^[1-9][0-9]*$ ]] || die_usage "--timeout takes a number of seconds"
[[ $jobs =~ ^[1-9][0-9]*$ ]] || die_usage "--jobs takes a positive number"
if [[ -z $sizes ]]; then
  if ((quick)); then sizes="10000 100000"; else sizes="10000 100000 1000000"; fi
fi
for n in $sizes; do
  [[ $n =~ ^[1-9][0-9]*$ ]] || die_usage "--sizes takes positive line counts, not '$n'"
done
read -ra thread_list <<< "$threads"
((${#thread_list[@]} >= 1)) || die_usage "--threads needs at least one setting"
declare -A seen_setting=()
for t in "${thread_list[@]}"; do
  [[ $t == default || $t =~ ^[0-9]+$ ]] || die_usage "--threads takes numbers and 'default', not '$t'"
  [[ -z ${seen_setting[$t]:-} ]] || die_usage "--threads names '$t' twice"
  seen_setting[$t]=1
done

cd "$(dirname "$0")/.."
root=$(git rev-parse --show-toplevel) || die "not inside a git repository"
cd "$root"
cache="$root/build-compare"
mkdir -p "$cache"
started=$SECONDS

# The work folder holds the prepared sources, the runs and the report; it is
# removed on exit unless --keep is given. Background jobs of this script that
# still run (builds, generators) are waited for, or stopped first when the
# script is interrupted.
work=$(mktemp -d "$cache/run.XXXXXX")
interrupted=0
cleanup() {
  local running
  running=$(jobs -p)
  if [[ -n $running ]]; then
    # shellcheck disable=SC2086  # one pid a word
    if ((interrupted)); then kill $running 2> /dev/null || true; fi
    wait 2> /dev/null || true
  fi
  if ((keep)); then
    echo "work folder kept: $work"
  else
    rm -rf "$work"
  fi
}
trap cleanup EXIT
trap 'interrupted=1; exit 130' INT
trap 'interrupted=1; exit 143' TERM

# --- Revisions ---------------------------------------------------------------

# Prints the tree hash of a revision, or of the working tree for "".
tree_of() {
  if [[ -n $1 ]]; then
    git rev-parse --verify --quiet "$1^{tree}" || die "unknown revision '$1'"
    return
  fi
  local index
  index=$(git rev-parse --git-path index)
  if [[ -f $index ]]; then cp "$index" "$work/index"; fi
  GIT_INDEX_FILE="$work/index" git add -A -- . > "$work/snapshot.log" 2>&1 ||
    { cat "$work/snapshot.log" >&2; die "cannot snapshot the working tree"; }
  GIT_INDEX_FILE="$work/index" git write-tree || die "cannot snapshot the working tree"
}

# Prints a line that names a revision for the report.
describe() {
  if [[ -n $1 ]]; then
    echo "$1 (commit $(git rev-parse --short "$1^{commit}"), tree ${2:0:12})"
  else
    echo "working tree (tree ${2:0:12})"
  fi
}

rev_a=${revs[0]}
rev_b=${revs[1]:-}
tree_a=$(tree_of "$rev_a")
tree_b=$(tree_of "$rev_b")
echo "A = $(describe "$rev_a" "$tree_a")"
echo "B = $(describe "$rev_b" "$tree_b")"

# Exports and builds a tree into build-compare/tree-TREE unless a finished
# build is there already. The lock keeps two runs of this script from
# building the same tree at once.
build_tree() {
  local tree=$1 dir="$cache/tree-$1" lock targets
  mkdir -p "$dir"
  exec {lock}> "$dir/lock"
  flock "$lock"
  if [[ -f $dir/built && $rebuild == 0 ]]; then return 0; fi
  rm -rf "$dir/src" "$dir/build" "$dir/built"
  mkdir "$dir/src"
  {
    git archive --format=tar "$tree" | tar -x -C "$dir/src" &&
      cmake -S "$dir/src" -B "$dir/build" -DCMAKE_BUILD_TYPE=Release -DVORNASM_TESTS=OFF &&
      targets=(vornasm) &&
      cmake --build "$dir/build" --target help > "$dir/targets.txt" &&
      if grep -qE '^\.\.\. vorncod( |$)' "$dir/targets.txt"; then
        targets+=(vorncod)
      fi &&
      cmake --build "$dir/build" -j"$(nproc)" --target "${targets[@]}"
  } > "$dir/build.log" 2>&1 || return 1
  touch "$dir/built"
}

echo "building ..."
declare -A build_pid=()
for tree in "$tree_a" "$tree_b"; do
  if [[ -z ${build_pid[$tree]:-} ]]; then
    build_tree "$tree" &
    build_pid[$tree]=$!
  fi
done

# --- Sources -----------------------------------------------------------------

# The sources come from an export of the chosen revision of their own, so
# that they do not wait for its build.
if [[ $inputs_from == A ]]; then inputs_tree=$tree_a; else inputs_tree=$tree_b; fi
isrc="$work/inputs-src"
mkdir -p "$isrc" "$work/inputs"
git archive --format=tar "$inputs_tree" | tar -x -C "$isrc" || die "cannot export the sources' revision"
joblist="$work/jobs"
: > "$joblist"
notes=()

# One job per source: GROUP, NAME, the folder to copy, the file to assemble
# relative to it (empty: no argument). NUL-separated, for xargs -0.
add_job() {
  printf '%s\0%s\0%s\0%s\0' "$1" "$2" "$3" "$4" >> "$joblist"
}

# Generated programs, largest first so that they do not finish last. gen.py
# always writes the same file for the same arguments, so the files are
# cached by the content of gen.py.
gen_jobs=()
if [[ -f $isrc/bench/gen.py ]]; then
  gen_blob=$(git rev-parse "$inputs_tree:bench/gen.py")
  gen_dir="$cache/gen/$gen_blob"
  mkdir -p "$gen_dir"
  labels=100000
  ((quick)) && labels=20000
  gen_cmds=()
  for n in $(tr ' ' '\n' <<< "$sizes" | sort -rnu); do gen_cmds+=("program $n"); done
  gen_cmds+=("labels $labels sorted" "labels $labels shuffled")
  for gen_cmd in "${gen_cmds[@]}"; do
    name=${gen_cmd// /-}
    add_job gen "$name" "$gen_dir/$name" "$name.s"
    if [[ ! -f $gen_dir/$name/$name.s ]]; then
      (
        exec {lock}> "$gen_dir/$name.lock"
        flock "$lock"
        if [[ ! -f $gen_dir/$name/$name.s ]]; then
          mkdir -p "$gen_dir/$name"
          # shellcheck disable=SC2086  # gen_cmd is "program N" or "labels N ORDER"
          python3 "$isrc/bench/gen.py" $gen_cmd -o "$gen_dir/$name/$name.s.part"
          mv "$gen_dir/$name/$name.s.part" "$gen_dir/$name/$name.s"
        fi
      ) &
      gen_jobs+=($!)
      fi
  done
else
  notes+=("no bench/gen.py in the sources' revision: no generated programs")
fi

if [[ -f $isrc/fuzz/make_corpus.sh ]]; then
  bash "$isrc/fuzz/make_corpus.sh" "$work/corpus" > "$work/corpus.log" 2>&1 ||
    { cat "$work/corpus.log" >&2; die "fuzz/make_corpus.sh failed"; }
else
  notes+=("no fuzz/make_corpus.sh in the sources' revision: no fuzz seeds")
fi
if ((grown)) && [[ ! -d $root/build-fuzz/corpus ]]; then
  notes+=("--grown: there is no build-fuzz/corpus")
fi

# Writes the case folders of the test cases, examples, command lines and
# fuzz inputs, and appends their jobs.
python3 - "$isrc" "$work/inputs" "$work/corpus" "$root/build-fuzz/corpus" "$quick" "$grown" \
  >> "$joblist" << 'PY' || die "cannot prepare the sources"
import os
import shutil
import sys

src, out, corpus, grown_dir, quick, grown = sys.argv[1:7]
quick, grown = quick == "1", grown == "1"
jobs = []


def case(group, name, files, main):
    folder = os.path.join(out, group, name)
    os.makedirs(folder, exist_ok=True)
    for rel, data in files:
        if os.path.isabs(rel) or ".." in rel.split("/"):
            sys.exit("case %s/%s: file name %r leaves its folder" % (group, name, rel))
        path = os.path.join(folder, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
    jobs.append((group, name, folder, main))


def single(group, name, data):
    # As the single-source fuzz target: the input is fuzz.s.
    case(group, name, [("fuzz.s", data)], "fuzz.s")


def with_include(group, name, data):
    # As the include fuzz target: cut at the first "\n=inc=\n"; main.s is an
    # include line followed by the first part, inc.s the rest (or empty);
    # beside them the chain nest1.inc -> nest2.inc -> ... -> nest16.inc ->
    # inc.s of nested includes.
    sep = b"\n=inc=\n"
    cut = data.find(sep)
    main, inc = (data, b"") if cut < 0 else (data[:cut], data[cut + len(sep):])
    chain = [("nest%d.inc" % i, b'        .include "%s"\n' % (b"nest%d.inc" % (i + 1) if i < 16 else b"inc.s"))
             for i in range(1, 17)]
    case(group, name, [("main.s", b'        .include "inc.s"\n' + main), ("inc.s", inc)] + chain,
         "main.s")


def read(path):
    with open(path, "rb") as f:
        return f.read()


def sample(names):
    names = sorted(names)
    return names[::4] if quick else names


# End-to-end cases, read like the case runner reads them: lines split at
# line feeds, "=== KIND ARG" opens a section, "#|" lines are dropped, <CR>
# and <FF> stand for a carriage return and the byte 0xFF; the file sections
# are the sources, a later section of the same name replacing an earlier
# one, and the first name is assembled.
tests = os.path.join(src, "tests", "asm")
if os.path.isdir(tests):
    for t in sorted(os.listdir(tests)):
        if not t.endswith(".t"):
            continue
        lines = read(os.path.join(tests, t)).split(b"\n")
        if lines and lines[-1] == b"":
            lines.pop()
        files, kind, name, main = {}, None, None, None
        for line in lines:
            if line.startswith(b"=== "):
                rest = line[4:]
                kind, _, arg = rest.partition(b" ")
                name = arg.decode("utf-8", "surrogateescape")
                if kind == b"file":
                    files[name] = b""
                    if main is None:
                        main = name
                continue
            if kind is None or line.startswith(b"#|"):
                continue
            if kind == b"file":
                files[name] += line.replace(b"<CR>", b"\r").replace(b"<FF>", b"\xff") + b"\n"
        if main is not None:
            case("test", t[:-2], list(files.items()), main)

# The examples, each assembled from the parent of a copy of the folder.
examples = os.path.join(src, "examples")
if os.path.isdir(examples):
    for s in sorted(os.listdir(examples)):
        if s.endswith(".s"):
            folder = os.path.join(out, "example", s[:-2])
            shutil.copytree(examples, os.path.join(folder, "examples"))
            jobs.append(("example", s[:-2], folder, "examples/" + s))

# Command lines around the source name.
blink = os.path.join(examples, "blink.s")
case("cmdline", "no-argument", [], "")
case("cmdline", "missing-file", [], "missing.s")
if os.path.isfile(blink):
    case("cmdline", "blank-in-names", [("a folder/blink prog.s", read(blink))],
         "a folder/blink prog.s")

# The fuzz seeds, and with --grown what the fuzzer has grown from them.
sets = [(corpus, "seeds-source", "seeds-source", single),
        (corpus, "seeds-include", "seeds-include", with_include)]
if grown:
    sets += [(grown_dir, "fuzz_source", "grown-source", single),
             (grown_dir, "fuzz_include", "grown-include", with_include)]
for top, sub, group, make in sets:
    folder = os.path.join(top, sub)
    if os.path.isdir(folder):
        for n in sample(os.listdir(folder)):
            make(group, n, read(os.path.join(folder, n)))

for job in jobs:
    sys.stdout.buffer.write(b"".join(os.fsencode(x) + b"\0" for x in job))
PY

# --- Builds ------------------------------------------------------------------

# Everything started in the background ends before any failure is reported.
gen_failed=0
for pid in "${gen_jobs[@]}"; do
  wait "$pid" || gen_failed=1
done
failed=()
for tree in "${!build_pid[@]}"; do
  wait "${build_pid[$tree]}" || failed+=("$tree")
done
for tree in "${failed[@]}"; do
  which=A
  [[ $tree == "$tree_b" ]] && which=B
  [[ $tree == "$tree_a" && $tree == "$tree_b" ]] && which="A and B"
  log="$cache/tree-$tree/build.log"
  echo "compare-revisions.sh: revision $which does not build (whole log: $log):" >&2
  grep -m 20 -E 'error|Error' "$log" >&2 || tail -n 30 "$log" >&2
done
((${#failed[@]} == 0)) || exit 2
((gen_failed == 0)) || die "bench/gen.py failed"
bin_a="$cache/tree-$tree_a/build/vornasm"
bin_b="$cache/tree-$tree_b/build/vornasm"
vc_a="" vc_b=""
if ((vorncod)); then
  if [[ -x $cache/tree-$tree_a/build/vorncod && -x $cache/tree-$tree_b/build/vorncod ]]; then
    vc_a="$cache/tree-$tree_a/build/vorncod"
    vc_b="$cache/tree-$tree_b/build/vorncod"
  else
    notes+=("vorncod is not built in both revisions: not compared")
  fi
fi
echo "built in $((SECONDS - started)) s"

# --- Runs and comparisons ----------------------------------------------------
#
# run_case runs one source everywhere and compares; it is run by xargs in
# parallel and writes results/GROUP/NAME: a first line "same" or "diff",
# then the report lines of the differences.

# A line of a file for the report: control characters made visible, cut to a
# readable length.
show_line() {
  LC_ALL=C sed -n "$2{p;q}" "$1" | LC_ALL=C cut -c1-200 | cat -vT
}

# Where two files first differ, as one record: "line L (byte B)", first
# text and second text, separated by the byte 037 (a tab may be in a text).
first_diff() {
  local a=$1 b=$2 out n short long
  out=$(LC_ALL=C cmp -- "$a" "$b" 2>&1 || true)
  if [[ $out =~ differ:\ (byte|char)\ ([0-9]+),\ line\ ([0-9]+)$ ]]; then
    n=${BASH_REMATCH[3]}
    printf 'line %s (byte %s)\037%s\037%s\n' "$n" "${BASH_REMATCH[2]}" "$(show_line "$a" "$n")" \
      "$(show_line "$b" "$n")"
    return
  fi
  if [[ $out == "cmp: EOF on $a "* ]]; then short=1; else short=2; fi
  if [[ $out =~ which\ is\ empty$ ]]; then
    long=$([[ $short == 1 ]] && echo "$b" || echo "$a")
    if [[ $short == 1 ]]; then
      printf 'line 1 (byte 1)\037<empty file>\037%s\n' "$(show_line "$long" 1)"
    else
      printf 'line 1 (byte 1)\037%s\037<empty file>\n' "$(show_line "$long" 1)"
    fi
  elif [[ $out =~ after\ byte\ ([0-9]+),\ line\ ([0-9]+)$ ]]; then
    # The shorter file ends after a complete line; the longer goes on.
    n=$((BASH_REMATCH[2] + 1))
    if [[ $short == 1 ]]; then
      printf 'line %s (byte %s)\037<end of file>\037%s\n' "$n" "$((BASH_REMATCH[1] + 1))" "$(show_line "$b" "$n")"
    else
      printf 'line %s (byte %s)\037%s\037<end of file>\n' "$n" "$((BASH_REMATCH[1] + 1))" "$(show_line "$a" "$n")"
    fi
  elif [[ $out =~ after\ byte\ ([0-9]+),\ in\ line\ ([0-9]+)$ ]]; then
    # The shorter file ends within a line that the longer continues.
    n=${BASH_REMATCH[2]}
    printf 'line %s (byte %s, one file ends)\037%s\037%s\n' "$n" "$((BASH_REMATCH[1] + 1))" \
      "$(show_line "$a" "$n")" "$(show_line "$b" "$n")"
  else
    printf 'cmp says\037%s\037\n' "$out"
  fi
}

# Compares the exit status, standard output and standard error that runs
# left in X/PREFIXstatus, X/PREFIXstdout, X/PREFIXstderr and the same in Y;
# prints one record per difference: WHAT, WHERE, first, second, separated by
# the byte 037.
compare_streams() {
  local x=$1 y=$2 p=$3 sx sy item
  if ! cmp -s -- "$x/${p}status" "$y/${p}status"; then
    sx="(none)" sy="(none)"
    [[ ! -f $x/${p}status ]] || read -r sx < "$x/${p}status"
    [[ ! -f $y/${p}status ]] || read -r sy < "$y/${p}status"
    printf 'exit status\037\037%s\037%s\n' "$sx" "$sy"
  fi
  for item in stdout stderr; do
    if ! cmp -s -- "$x/$p$item" "$y/$p$item"; then
      if [[ $item == stdout ]]; then printf 'standard output\037'; else printf 'standard error\037'; fi
      first_diff "$x/$p$item" "$y/$p$item"
    fi
  done
}

# Compares two run folders: the streams of the run and every file left in
# its folder tree/ (names, kinds and contents). Prints records as
# compare_streams does.
compare_runs() {
  local x=$1 y=$2 f type
  if diff -rq --no-dereference -- "$x" "$y" > /dev/null 2>&1; then return 0; fi
  compare_streams "$x" "$y" ""
  (cd "$x/tree" && find . -mindepth 1 -printf '%P\t%y\n' | LC_ALL=C sort) > "$x.files"
  (cd "$y/tree" && find . -mindepth 1 -printf '%P\t%y\n' | LC_ALL=C sort) > "$y.files"
  LC_ALL=C comm -23 "$x.files" "$y.files" | while IFS=$'\t' read -r f _; do
    printf 'file %s\037\037present\037absent\n' "$f"
  done
  LC_ALL=C comm -13 "$x.files" "$y.files" | while IFS=$'\t' read -r f _; do
    printf 'file %s\037\037absent\037present\n' "$f"
  done
  LC_ALL=C comm -12 "$x.files" "$y.files" | while IFS=$'\t' read -r f type; do
    if [[ $type == f ]] && ! cmp -s -- "$x/tree/$f" "$y/tree/$f"; then
      printf 'file %s\037' "$f"
      first_diff "$x/tree/$f" "$y/tree/$f"
    fi
  done
  rm -f -- "$x.files" "$y.files"
}

# The vorncod command lines run on each code file, one a line.
vorncod_commands() {
  local fmt sec
  echo dis
  for fmt in readmemh mif ihex bin; do
    for sec in text data; do echo "image --format $fmt --section $sec"; done
  done
}

run_case() {
  local group=$1 name=$2 folder=$3 main=$4
  local runs="$CMP_WORK/runs/$group/$name" result="$CMP_WORK/results/$group/$name"
  local -a settings args src_arg=() report=()
  local rev t d bin st what where one two line
  read -ra settings <<< "$CMP_THREADS"
  [[ -n $main ]] && src_arg=("$main")
  mkdir -p "${result%/*}" "${settings[@]/#/$runs/A-}" "${settings[@]/#/$runs/B-}"

  # Every run in a fresh copy of the source folder; the variable is set or
  # removed in the subshell, so the caller's setting never leaks in.
  for rev in A B; do
    if [[ $rev == A ]]; then bin=$CMP_BIN_A; read -ra args <<< "$CMP_ARGS_A"
    else bin=$CMP_BIN_B; read -ra args <<< "$CMP_ARGS_B"; fi
    for t in "${settings[@]}"; do
      d="$runs/$rev-$t"
      cp -a -- "$folder" "$d/tree"
      st=0
      (
        cd "$d/tree"
        unset VORNASM_THREADS
        [[ $t == default ]] || export VORNASM_THREADS=$t
        exec timeout -k 5 "$CMP_TIMEOUT" "$bin" "${args[@]}" "${src_arg[@]}" \
          < /dev/null > "$d/stdout" 2> "$d/stderr"
      ) || st=$?
      echo "$st" > "$d/status"
      if [[ $st == 124 || $st == 137 ]]; then
        report+=("timeout  $group/$name  $rev, threads $t: no result within $CMP_TIMEOUT s")
      fi
    done
  done

  # A against B, setting by setting; a difference that is the same under
  # several settings is reported once, with all of them.
  local -A found=()
  local -a order=()
  for t in "${settings[@]}"; do
    while IFS= read -r line; do
      if [[ -z ${found[$line]:-} ]]; then order+=("$line"); found[$line]=$t
      else found[$line]+=", $t"; fi
    done < <(compare_runs "$runs/A-$t" "$runs/B-$t")
  done
  for line in "${order[@]}"; do
    IFS=$'\037' read -r what where one two <<< "$line"
    report+=("A/B      $group/$name  threads ${found[$line]}: $what${where:+, $where}")
    report+=("           A: $one" "           B: $two")
  done

  # Within each revision, every setting against the first.
  for rev in A B; do
    for t in "${settings[@]:1}"; do
      while IFS=$'\037' read -r what where one two; do
        report+=("threads  $group/$name  $rev, ${settings[0]} vs $t: $what${where:+, $where}")
        report+=("           ${settings[0]}: $one" "           $t: $two")
      done < <(compare_runs "$runs/$rev-${settings[0]}" "$runs/$rev-$t")
    done
  done

  # vorncod of both revisions reads the same code file: that of REV_A's run
  # in the first thread setting, or REV_B's if A wrote none. All commands of
  # one revision run under one timeout; their streams go to vorncod-REV/N.*.
  local cod="${main%.*}.cod" codrun=""
  if [[ -n $CMP_VC_A && -n $main ]]; then
    for d in "$runs/A-${settings[0]}" "$runs/B-${settings[0]}"; do
      if [[ -z $codrun && -f $d/tree/$cod ]]; then codrun=$d; fi
    done
  fi
  if [[ -n $codrun ]]; then
    local -a cmds
    mapfile -t cmds < <(vorncod_commands)
    for rev in A B; do
      if [[ $rev == A ]]; then bin=$CMP_VC_A; else bin=$CMP_VC_B; fi
      d="$runs/vorncod-$rev"
      mkdir "$d"
      st=0
      (
        cd "$codrun/tree"
        # shellcheck disable=SC2016  # the script is for the inner bash
        exec timeout -k 5 "$CMP_TIMEOUT" bash -c '
          bin=$1 cod=$2 out=$3
          shift 3
          i=0
          for cmd in "$@"; do
            i=$((i + 1))
            read -ra words <<< "$cmd"
            st=0
            "$bin" "${words[@]}" "$cod" < /dev/null > "$out/$i.stdout" 2> "$out/$i.stderr" || st=$?
            echo "$st" > "$out/$i.status"
          done' vorncod "$bin" "$cod" "$d" "${cmds[@]}"
      ) || st=$?
      if ((st != 0)); then
        report+=("timeout  $group/$name  $rev, vorncod: no result within $CMP_TIMEOUT s (status $st)")
      fi
    done
    if ! diff -rq -- "$runs/vorncod-A" "$runs/vorncod-B" > /dev/null 2>&1; then
      local i
      for i in "${!cmds[@]}"; do
        while IFS=$'\037' read -r what where one two; do
          report+=("A/B      $group/$name  vorncod ${cmds[$i]} $cod: $what${where:+, $where}")
          report+=("           A: $one" "           B: $two")
        done < <(compare_streams "$runs/vorncod-A" "$runs/vorncod-B" "$((i + 1)).")
      done
    fi
  fi

  if ((${#report[@]})); then
    { echo diff; printf '%s\n' "${report[@]}"; } > "$result"
  else
    echo same > "$result"
    [[ $CMP_KEEP == 1 ]] || rm -rf -- "$runs"
  fi
}

export -f show_line first_diff compare_streams compare_runs vorncod_commands run_case
export CMP_WORK=$work CMP_BIN_A=$bin_a CMP_BIN_B=$bin_b CMP_VC_A=$vc_a CMP_VC_B=$vc_b
export CMP_THREADS="${thread_list[*]}" CMP_ARGS_A=$args_a CMP_ARGS_B=$args_b
export CMP_TIMEOUT=$timeout_s CMP_KEEP=$keep

count=$(tr -cd '\0' < "$joblist" | wc -c)
count=$((count / 4))
echo "running $count sources, threads: ${thread_list[*]}${args_a:+, A args: $args_a}${args_b:+, B args: $args_b} ($jobs at once) ..."
run_started=$SECONDS
# shellcheck disable=SC2016  # the script is for the inner bash
xargs -0 -n 4 -P "$jobs" bash -c 'set -euo pipefail; run_case "$@"' run_case < "$joblist" ||
  die "a comparison job failed (see the messages above)"
echo "ran in $((SECONDS - run_started)) s"

# --- Report ------------------------------------------------------------------

declare -A title=(
  [gen]="generated programs"
  [test]="end-to-end test sources"
  [example]="examples"
  [cmdline]="command lines"
  [seeds-source]="fuzz seeds, single file"
  [seeds-include]="fuzz seeds, main + include"
  [grown-source]="grown fuzz inputs, single file"
  [grown-include]="grown fuzz inputs, main + include"
)
groups=(gen test example cmdline seeds-source seeds-include grown-source grown-include)
declare -A total=() same=()
report_file="$work/report.txt"
: > "$report_file"
differ=0
while IFS= read -r -d '' group && IFS= read -r -d '' name && IFS= read -r -d '' _ &&
      IFS= read -r -d '' _; do
  result="$work/results/$group/$name"
  [[ -f $result ]] || die "no result for $group/$name"
  total[$group]=$((${total[$group]:-0} + 1))
  if [[ $(head -n 1 "$result") == same ]]; then
    same[$group]=$((${same[$group]:-0} + 1))
  else
    differ=1
    tail -n +2 "$result" >> "$report_file"
  fi
done < "$joblist"

echo
for note in "${notes[@]}"; do echo "note: $note"; done
for group in "${groups[@]}"; do
  [[ -n ${total[$group]:-} ]] || continue
  printf '%-34s %5d sources, %5d identical\n' "${title[$group]}:" "${total[$group]}" "${same[$group]:-0}"
done
if ((differ)); then
  echo
  echo "differences (A/B: between the revisions; threads: between thread settings of one revision):"
  cat "$report_file"
  echo
  echo "DIFFERENT ($((SECONDS - started)) s)"
  exit 1
fi
echo "IDENTICAL ($((SECONDS - started)) s)"
