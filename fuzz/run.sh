#!/usr/bin/env bash
# Builds the libFuzzer targets (the fuzz preset, in build/fuzz) and runs
# them, two at a time:
#   fuzz/run.sh [--seed N] SECONDS [TARGET...]   (targets: options quote_text ...)
#   fuzz/run.sh --build-only
# Each fuzz/fuzz_TARGET.cpp is a target.
# Each target starts from its seeds in fuzz/corpus/<target>/, which stay as
# they are. Without --seed libFuzzer picks a random seed, and the inputs it
# adds go to build/fuzz/corpus/<target>/ and carry over to the next run.
# With --seed N (./test uses one) every run starts from the committed seeds
# alone, with that random seed and without address space randomisation (the
# stack depth libFuzzer counts as coverage depends on where the stack
# starts), so a run can be repeated: it tries the same inputs in the same
# order as any other run with N, save that menu_loop drifts by an input or
# so after several hundred; how far it gets in SECONDS depends on the
# machine. A crash, a sanitizer report, a failed
# property or a hang fails the script; the input is kept as
# build/fuzz/artifacts/<target>-*. Prints the executions and the coverage of
# each target.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
. scripts/deps.sh
. scripts/quiet.sh
ensureStepPackages fuzz

build=build/fuzz
if [[ ${1:-} == --build-only ]]; then
  presetBuild fuzz
  exit
fi

usage="usage: fuzz/run.sh [--seed N] SECONDS [TARGET...]"
seed=""
if [[ ${1:-} == --seed ]]; then
  seed=${2:?$usage}
  [[ $seed =~ ^[0-9]+$ ]] || { echo "$usage" >&2; exit 2; }
  shift 2
fi
seconds=${1:?$usage}
shift
all=()
for f in fuzz/fuzz_*.cpp; do
  f=${f#fuzz/fuzz_}
  all+=("${f%.cpp}")
done
targets=("${@:-${all[@]}}")

presetBuild fuzz

mkdir -p "$build/artifacts" "$build/logs"
if [[ -n $seed ]]; then
  echo "libFuzzer seed $seed, starting from fuzz/corpus/ alone"
  seedFlags=(-seed="$seed")
  fixedLayout=(setarch "$(uname -m)" -R)
  corpora=$build/corpus-seeded
  rm -rf "$corpora"
else
  seedFlags=()
  fixedLayout=()
  corpora=$build/corpus
fi
printf '%-12s %12s %10s %8s %8s %6s\n' target executions exec/s cov ft corpus
# Runs one target, its output in its log.
fuzzOne() {
  mkdir -p "$corpora/$1"
  # The first folder takes the new inputs; the seeds are only read.
  "${fixedLayout[@]}" "$build/fuzz/fuzz_$1" "${seedFlags[@]}" -max_total_time="$seconds" -timeout=30 \
    -print_final_stats=1 -artifact_prefix="$build/artifacts/$1-" "$corpora/$1" "fuzz/corpus/$1" \
    >"$build/logs/$1.log" 2>&1
}
failed=()
declare -A status=()
for ((i = 0; i < ${#targets[@]}; ++i)); do
  t=${targets[i]}
  log="$build/logs/$t.log"
  # Two at a time, one to a core: a pair starts together and is shown
  # once both are done.
  if ((i % 2 == 0)); then
    fuzzOne "$t" &
    pair=$!
    if ((i + 1 < ${#targets[@]})); then
      status[${targets[i + 1]}]=0
      fuzzOne "${targets[i + 1]}" || status[${targets[i + 1]}]=$?
    fi
    status[$t]=0
    wait "$pair" || status[$t]=$?
  fi
  if ((status[$t] != 0)); then
    failed+=("$t")
    echo "fuzz_$t found a problem (log: $log):" >&2
    grep -v -E '^#[0-9]+|^INFO:' "$log" | tail -40 >&2
    continue
  fi
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
  last=$(grep -E '^#[0-9]+.*cov:' "$log" | tail -1)
  cov=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$last")
  ft=$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$last")
  corp=$(sed -n 's/.* corp: \([0-9]*\)\/.*/\1/p' <<<"$last")
  printf '%-12s %12s %10s %8s %8s %6s\n' "$t" "$execs" "$rate" "$cov" "$ft" "$corp"
done
echo "fuzzing: ${SECONDS} s"
if ((${#failed[@]} > 0)); then
  echo "fuzzing failed: ${failed[*]}" >&2
  exit 1
fi
