#!/usr/bin/env bash
# Runs one fuzz target for a fixed time and fails on any finding.
#
#   fuzz/run.sh TARGET SECONDS [WORKERS]
#
# TARGET is fuzz_directory, fuzz_card, fuzz_address, fuzz_text or fuzz_quarn, built by the fuzz
# preset (cmake --workflow --preset fuzz) into $QUARN_FUZZ_BUILD (default build/fuzz). WORKERS
# processes (default 1) run side by side on one shared working corpus, which starts from the
# seeds in fuzz/corpus/TARGET and the kept crash inputs in fuzz/regression/TARGET. A crash,
# a broken invariant, a leak, a run over 10 s or over 2 GiB is a finding: its input is left in
# the findings directory to be kept under fuzz/regression/TARGET, and the script exits with 1.
set -euo pipefail

if (($# < 2 || $# > 3)); then
  echo "usage: $0 TARGET SECONDS [WORKERS]" >&2
  exit 2
fi
target=$1
seconds=$2
workers=${3:-1}
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QUARN_FUZZ_BUILD:-$root/build/fuzz}
binary=$build/fuzz/$target
work=$build/fuzz-work/$target
[[ -x $binary ]] || {
  echo "$binary is not built" >&2
  exit 2
}

mkdir -p "$work/corpus" "$work/findings" "$work/logs"
inputs=("$work/corpus" "$root/fuzz/corpus/$target")
[[ -d $root/fuzz/regression/$target ]] && inputs+=("$root/fuzz/regression/$target")
options=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
  -artifact_prefix="$work/findings/")
[[ -f $root/fuzz/dict/$target.dict ]] && options+=(-dict="$root/fuzz/dict/$target.dict")

started=$SECONDS
pids=()
for ((worker = 1; worker <= workers; ++worker)); do
  "$binary" "${options[@]}" -seed="$worker" "${inputs[@]}" >"$work/logs/$worker.log" 2>&1 &
  pids+=($!)
done
failed=0
for pid in "${pids[@]}"; do
  wait "$pid" || failed=1
done

executions=$(cat "$work"/logs/*.log | sed -n 's/^stat::number_of_executed_units: *//p' |
  awk '{ sum += $1 } END { print sum + 0 }')
findings=$(find "$work/findings" -type f | wc -l)
echo "$target: $executions executions in $((SECONDS - started)) s by $workers worker(s)," \
  "$findings finding(s)"
if ((failed || findings > 0)); then
  find "$work/findings" -type f -print
  grep -h -A3 -E 'ERROR|invariant broken|SUMMARY' "$work"/logs/*.log | head -40 || true
  exit 1
fi
