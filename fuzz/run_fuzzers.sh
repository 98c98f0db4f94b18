#!/usr/bin/env bash
# Runs the libFuzzer programs of a fuzz build for a given time each and
# prints one line per target: how long it ran, executions per second, the
# edges covered (cov) and features (ft) at the end, and what it found.
#
#   fuzz/run_fuzzers.sh [-t seconds] [-j parallel] [-b build dir] [target...]
#
# Defaults: 60 s each, 2 at a time, build/fuzz, every *_fuzzer of the build.
# New inputs go to <build>/fuzz-runs/corpus/<target>/ (the seeds in
# fuzz/corpus/ stay as they are); logs and any crash, leak or timeout input
# to <build>/fuzz-runs/. A found input belongs in fuzz/corpus/<target>/ once
# the fault is mended, so that the replay tests keep it.
set -euo pipefail

seconds=60
parallel=2
build=build/fuzz
while getopts "t:j:b:" option; do
  case $option in
    t) seconds=$OPTARG ;;
    j) parallel=$OPTARG ;;
    b) build=$OPTARG ;;
    *) sed -n '2,12p' "$0"; exit 2 ;;
  esac
done
shift $((OPTIND - 1))

source_dir=$(cd "$(dirname "$0")/.." && pwd)
bin=$build/bin
runs=$build/fuzz-runs
mkdir -p "$runs/corpus"

if [ $# -eq 0 ]; then
  set -- $(cd "$bin" && ls -- *_fuzzer 2>/dev/null | sed 's/_fuzzer$//')
fi
[ $# -gt 0 ] || { echo "no *_fuzzer programs in $bin: build the fuzz preset first" >&2; exit 1; }

run_one() {
  local target=$1
  mkdir -p "$runs/corpus/$target"
  local started=$(date +%s)
  # -rss_limit_mb and -timeout stop a target that grows or hangs; the exit
  # status is kept in the log, not passed on, so the other targets still run.
  "$bin/${target}_fuzzer" -max_total_time="$seconds" -print_final_stats=1 -rss_limit_mb=2048 -timeout=25 \
    -artifact_prefix="$runs/$target-" "$runs/corpus/$target" "$source_dir/fuzz/corpus/$target" \
    >"$runs/$target.log" 2>&1 && status=0 || status=$?
  echo "elapsed $(( $(date +%s) - started )) status $status" >>"$runs/$target.log"
}
export -f run_one
export bin runs seconds source_dir
# The image kit's target draws through Qt, which needs no display this way.
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}

printf '%s\n' "$@" | xargs -P "$parallel" -I{} bash -c 'run_one {}'

printf '%-22s %6s %10s %8s %7s %7s  %s\n' target seconds execs exec/s cov ft found
for target in "$@"; do
  log=$runs/$target.log
  last=$(grep -E '^#[0-9]+' "$log" | tail -n 1)
  execs=$(grep -m1 'stat::number_of_executed_units' "$log" | awk '{print $2}')
  rate=$(grep -m1 'stat::average_exec_per_sec' "$log" | awk '{print $2}')
  cov=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$last")
  ft=$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$last")
  elapsed=$(sed -n 's/^elapsed \([0-9]*\) .*/\1/p' "$log")
  found=$( (ls "$runs/$target-"* 2>/dev/null || true) | xargs -r -n1 basename | tr "\n" " ")
  printf '%-22s %6s %10s %8s %7s %7s  %s\n' "$target" "${elapsed:-?}" "${execs:-?}" "${rate:-?}" \
    "${cov:-?}" "${ft:-?}" "${found:-nothing}"
done
