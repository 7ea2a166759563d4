#!/usr/bin/env bash
# Builds the fuzz targets with clang into build-sanitize/ (the sanitizer build, which
# also holds the tests), makes their seed corpora from peer-made files, and runs every
# target for SECONDS (default 60), two at a time. Fails when any target finds a crash, a
# leak, undefined behaviour, a hang or a blow-up; the input that did it is left in
# build-sanitize/fuzz-findings/.
#   fuzz/run.sh [SECONDS] [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
scripts/build-sanitize > /dev/null
out=build-sanitize
fuzz/make-seeds.sh $out/fuzz-seeds
mkdir -p $out/fuzz-corpus $out/fuzz-findings $out/fuzz-logs
targets=("$@")
[ ${#targets[@]} -gt 0 ] || mapfile -t targets < <(cd $out/fuzzers && ls fuzz_* | sed "s/^fuzz_//")

run_one() {
  local name=$1 seconds=$2 out=build-sanitize
  local corpus=$out/fuzz-corpus/$name dict=()
  mkdir -p "$corpus"
  [ -f "fuzz/dict/$name.dict" ] && dict=(-dict="fuzz/dict/$name.dict")
  if $out/fuzzers/fuzz_"$name" "$corpus" $out/fuzz-seeds/"$name" "${dict[@]}" \
      -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=262144 \
      -print_final_stats=1 -artifact_prefix=$out/fuzz-findings/"$name"- \
      > $out/fuzz-logs/"$name".log 2>&1; then
    echo "$name: $(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' $out/fuzz-logs/"$name".log | grep -o '[0-9]*$') runs, nothing found"
  else
    echo "$name: FOUND A FAULT ($out/fuzz-logs/$name.log)"
    grep -m5 -E 'ERROR|runtime error|SUMMARY' $out/fuzz-logs/"$name".log || true
    return 1
  fi
}
export -f run_one
# An Ogg or WMA header may ask for more than a fuzz input holds; that is fine to refuse.
export ASAN_OPTIONS=allocator_may_return_null=1:detect_leaks=1
export LSAN_OPTIONS=suppressions=$PWD/fuzz/lsan.supp:print_suppressions=0
printf '%s\n' "${targets[@]}" | xargs -P 2 -I{} bash -c 'run_one {} '"$seconds"
