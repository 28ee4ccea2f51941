#!/usr/bin/env bash
# scripts/bench_compare.py's verdicts on synthetic runs, without building or running a benchmark:
# a head slower than the margin is SLOWER, one slower but inside a side's own spread is SAME, one
# faster than the margin is FASTER; a workload only one side measured is left out of the count; the
# exit code says whether any workload is slower. scripts/bench-compare refuses bad arguments with 2
# before it builds anything.
# Usage: bench_compare_test.sh SCRATCH_DIR
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
scratch="${1:?usage: bench_compare_test.sh SCRATCH_DIR}"
helper="$root/scripts/bench_compare.py"
rm -rf "$scratch"
mkdir -p "$scratch"

if ! command -v python3 >/dev/null; then
    echo "FAIL: python3 is not installed; it is listed in scripts/deps (scripts/test installs it)." >&2
    exit 1
fi

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# run SIDE ROUND FIGURES_JSON: one run as bench-compare records it.
run() {
    printf '%s' "$3" | python3 "$helper" record --side "$1" --rev "rev-$1" --commit 0123456789abcdef \
        --round "$2" >>"$scratch/runs.jsonl"
}
# one WORKLOAD CONTROL [FLOOR]: a workload's object as tree_bench writes it.
one() {
    printf '"%s":{"control":%s,"best_peer":50,"peer":"vector model","floor":%s,"unit":"us per append"}' \
        "$1" "$2" "${3:-10}"
}

# Five rounds per side. Base controls: "slower" and "faster" and "inside" tight around 100 (spread
# 1 %), "noisy" with one round at 80 (spread 20 %), so that a head at 115 stays inside its margin.
base_slower=(100 101 99 100 102)
head_slower=(110 111 109 110 112) # 10 % over a 5 % margin: SLOWER
base_noisy=(100 80 100 101 100)
head_noisy=(115 114 116 115 115) # 15 %, inside the base's 20 % spread: SAME
base_faster=(100 101 99 100 102)
head_faster=(90 91 89 90 92) # 10 % under: FASTER
base_inside=(100 101 99 100 102)
head_inside=(104 105 103 104 104) # 4 %, inside the 5 % floor of the margin: SAME
for round in 1 2 3 4 5; do
    i=$((round - 1))
    run base "$round" "{$(one slower "${base_slower[$i]}"),$(one noisy "${base_noisy[$i]}"),$(one faster \
        "${base_faster[$i]}"),$(one inside "${base_inside[$i]}")}"
    # The head also measures a workload the base lacks, and once a control that measured nothing.
    control_inside="${head_inside[$i]}"
    [[ $round -eq 3 ]] && control_inside=null
    run head "$round" "{$(one slower "${head_slower[$i]}"),$(one noisy "${head_noisy[$i]}"),$(one faster \
        "${head_faster[$i]}"),$(one inside "$control_inside"),$(one new 5)}"
done

status=0
python3 "$helper" report "$scratch/runs.jsonl" >"$scratch/report.txt" || status=$?
cat "$scratch/report.txt"
[[ $status -eq 1 ]] || fail "the exit code with a slower workload is $status, not 1"
# verdict WORKLOAD: the verdict column of the workload's row.
verdict() {
    awk -v w="$1" '$1 == w { for (i = 1; i <= NF; ++i) if ($i ~ /^(SLOWER|FASTER|SAME)$/) print $i }' \
        "$scratch/report.txt"
}
for expected in slower:SLOWER noisy:SAME faster:FASTER inside:SAME; do
    got="$(verdict "${expected%%:*}")"
    [[ "$got" == "${expected#*:}" ]] || fail "workload ${expected%%:*}: verdict '$got', not ${expected#*:}"
done
grep -q '^new .*head only, not compared' "$scratch/report.txt" || fail "the head-only workload is not marked"
[[ "$(tail -n 1 "$scratch/report.txt")" == "bench-compare: 4 workloads, 1 slower" ]] ||
    fail "the last line is '$(tail -n 1 "$scratch/report.txt")'"
# The noisy workload's margin is the base's spread, (100 - 80) / 100.
grep -q '^noisy .* 20\.0 % ' "$scratch/report.txt" || fail "the noisy workload's margin is not 20.0 %"

# Without the slower workload nothing is slower, and the exit code is 0.
grep -v '"side":"head"' "$scratch/runs.jsonl" >"$scratch/base-only.jsonl"
grep '"side":"head"' "$scratch/runs.jsonl" | sed -E 's/"slower":\{"control":[0-9]+/"slower":{"control":100/' >>"$scratch/base-only.jsonl"
status=0
python3 "$helper" report "$scratch/base-only.jsonl" >"$scratch/report2.txt" || status=$?
[[ $status -eq 0 ]] || fail "the exit code without a slower workload is $status, not 0"
[[ "$(tail -n 1 "$scratch/report2.txt")" == "bench-compare: 4 workloads, 0 slower" ]] ||
    fail "without a slower workload the last line is '$(tail -n 1 "$scratch/report2.txt")'"

# Bad arguments are refused before anything is built.
for args in "" "--runs 0 HEAD" "--groups nosuch HEAD" "--worktree HEAD HEAD" "--bogus HEAD"; do
    status=0
    # shellcheck disable=SC2086 # the cases are word lists on purpose
    "$root/scripts/bench-compare" $args >/dev/null 2>&1 || status=$?
    [[ $status -eq 2 ]] || fail "bench-compare $args: exit code $status, not 2"
done

if [[ $failures -gt 0 ]]; then
    echo "$failures checks failed" >&2
    exit 1
fi
echo "bench_compare: every verdict as expected"
