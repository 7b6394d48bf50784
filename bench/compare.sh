#!/usr/bin/env bash
# Two builds of brimfold timed against each other, in turn, on the same
# work (by default 10,000 files of 4 KiB on tmpfs, where the program's own
# cost per file shows most), with the log on the same tmpfs:
#   bench/compare.sh OLD_BINARY NEW_BINARY [RUNS] [N] [SIZE]
# Prints the median wall time of each and new / old. For before-and-after
# checks of a change; bench/run.sh gives the figures against the floor.
set -euo pipefail
old=$(realpath "$1")
new=$(realpath "$2")
runs=${3:-15}
n=${4:-10000}
size=${5:-4096}
scratch=$(mktemp -d /dev/shm/brimfold_compare.XXXXXX)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/home"
declare -A times=([old]="" [new]="")
for ((k = 0; k < runs; ++k)); do
  # Round k starts with the other program than round k - 1.
  order=(old new)
  ((k % 2)) && order=(new old)
  for which in "${order[@]}"; do
    rm -rf "$scratch/out" && mkdir "$scratch/out"
    program=${!which}
    start=$EPOCHREALTIME
    HOME=$scratch/home "$program" -d "$scratch/out" -n "$n" -s "$size" >/dev/null
    end=$EPOCHREALTIME
    times[$which]+="$(echo "$end - $start" | bc -l) "
  done
done
median() { printf '%s\n' "$@" | sort -g | awk '{v[NR] = $1} END {
  if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
# shellcheck disable=SC2086
mo=$(median ${times[old]})
# shellcheck disable=SC2086
mn=$(median ${times[new]})
awk -v o="$mo" -v n="$mn" -v r="$runs" -v f="$n" -v s="$size" 'BEGIN {
  printf "%d files of %d bytes, medians of %d runs: old %.4f s, new %.4f s, new / old %.3f\n",
    f, s, r, o, n, n / o }'
