#!/usr/bin/env bash
# Builds the fuzz targets with clang++ (libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer over the whole core library) in build-fuzz, and
# runs each target for a bounded time with several workers. Fails on any
# finding: a crash, a sanitizer report, a leak, a broken run invariant, an
# input slower than the per-input timeout or one that exhausts memory.
#
#   FUZZ_SECONDS   seconds each worker runs (default 60)
#   FUZZ_WORKERS   workers per target (default: a quarter of the cores)
#   FUZZ_TARGETS   targets to run (default "fuzz_source fuzz_include fuzz_operands")
#   FUZZ_CXX       the compiler (default clang++)
#
# The corpus grows in build-fuzz/corpus/TARGET and is kept (minimized)
# between runs; findings go to build-fuzz/findings, the workers' output to
# build-fuzz/logs.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-60}
cores=$(nproc)
workers=${FUZZ_WORKERS:-$(( cores / 4 > 0 ? cores / 4 : 1 ))}
targets=${FUZZ_TARGETS:-"fuzz_source fuzz_include fuzz_operands"}
cxx=${FUZZ_CXX:-clang++}
out=build-fuzz

# The targets need clang++ with its libFuzzer runtime.
probe=$(mktemp -d)
trap 'rm -rf "$probe"' EXIT
echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }' \
  > "$probe/probe.cpp"
if ! command -v "$cxx" > /dev/null; then
  echo "fuzz.sh: $cxx not found; the fuzz targets need clang++ with libFuzzer" >&2
  exit 1
fi
if ! "$cxx" -fsanitize=fuzzer,address,undefined "$probe/probe.cpp" -o "$probe/probe" 2> "$probe/err"; then
  cat "$probe/err" >&2
  echo "fuzz.sh: $cxx cannot link -fsanitize=fuzzer; the libFuzzer runtime" \
       "(libclang_rt.fuzzer, package libclang-rt-14-dev) is missing" >&2
  exit 1
fi

cmake -S . -B "$out" -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVORNASM_FUZZ=ON -DVORNASM_TESTS=OFF
cmake --build "$out" -j"$cores" --target $targets

fuzz/make_corpus.sh "$out/seeds"
rm -rf "$out/findings" "$out/logs"
mkdir -p "$out/findings" "$out/logs"

declare -A seeds=([fuzz_source]=seeds-source [fuzz_include]=seeds-include [fuzz_operands]=seeds-operands)
pids=()
names=()
for t in $targets; do
  mkdir -p "$out/corpus/$t"
  for ((w = 1; w <= workers; ++w)); do
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
      "$out/fuzz/$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=8192 \
        -dict="$out/seeds/vorn.dict" -print_final_stats=1 \
        -artifact_prefix="$out/findings/$t-w$w-" \
        "$out/corpus/$t" "$out/seeds/${seeds[$t]}" > "$out/logs/$t-w$w.log" 2>&1 &
    pids+=($!)
    names+=("$t-w$w")
  done
done
echo "fuzz.sh: ${#pids[@]} workers, ${seconds}s each (targets: $targets)"

failed=0
for i in "${!pids[@]}"; do
  if ! wait "${pids[$i]}"; then
    failed=1
    echo "fuzz.sh: worker ${names[$i]} failed; its report:" >&2
    grep -E -A40 '^==[0-9]+==|runtime error|fuzz invariant broken|ERROR: libFuzzer' \
      "$out/logs/${names[$i]}.log" | head -60 >&2 || tail -40 "$out/logs/${names[$i]}.log" >&2
  fi
done
for t in $targets; do
  for ((w = 1; w <= workers; ++w)); do
    log="$out/logs/$t-w$w.log"
    execs=$(grep -oE 'stat::number_of_executed_units: *[0-9]+' "$log" | grep -oE '[0-9]+$' || echo "?")
    last=$(grep -E '^#[0-9]+' "$log" | tail -1 | grep -oE 'cov: [0-9]+ ft: [0-9]+ corp: [0-9]+' || true)
    echo "  $t-w$w: $execs runs, $last"
  done
  echo "  $t: corpus $(ls "$out/corpus/$t" | wc -l) inputs"
done
if [[ -n "$(ls -A "$out/findings")" ]]; then
  failed=1
  echo "fuzz.sh: findings:" >&2
  ls -l "$out/findings" >&2
fi
if ((failed)); then
  echo "fuzz.sh: FAILED" >&2
  exit 1
fi
# Keep the corpus small: only the inputs that add coverage stay.
for t in $targets; do
  rm -rf "$out/corpus/$t.min"
  mkdir -p "$out/corpus/$t.min"
  if "$out/fuzz/$t" -merge=1 "$out/corpus/$t.min" "$out/corpus/$t" > "$out/logs/$t-merge.log" 2>&1; then
    rm -rf "$out/corpus/$t"
    mv "$out/corpus/$t.min" "$out/corpus/$t"
  fi
done
echo "fuzz.sh: no findings"
