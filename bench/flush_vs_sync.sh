#!/usr/bin/env bash
# What flushing costs a split and a join: in one run and on the same bytes, times alternately
#   on a disk:  kbengine split (own format), and a durable copy of the source
#               (cat SOURCE > FILE, then sync FILE);
#               kbengine assemble of that series, and a durable copy of its pieces
#               (cat PIECES > FILE, then sync FILE);
#   on tmpfs (where a flush costs nothing): the same split and join against plain cat,
#               to show that the copy itself did not slow down;
# and prints the medians and the ratios engine / copy. Goal on a disk: at most 1.10.
#
#   bash bench/flush_vs_sync.sh [--rounds N] [--size-mib N] [--piece-mib N] [--work DIR]
#       [--shm DIR]
#
# Defaults: 5 rounds, 256 MiB, pieces of 64 MiB, work folder $TMPDIR (else /var/tmp), tmpfs
# folder /dev/shm (the tmpfs half is skipped when it is missing or not tmpfs). Everything
# written since the last step is synced before each timed step, so that no step pays for
# another's write-back.
set -euo pipefail
cd "$(dirname "$0")/.."

rounds=5
size_mib=256
piece_mib=64
work="${TMPDIR:-/var/tmp}/kb-flush-bench"
shm=/dev/shm
while [ $# -gt 0 ]; do
  case "$1" in
    --rounds) rounds=$2; shift 2 ;;
    --size-mib) size_mib=$2; shift 2 ;;
    --piece-mib) piece_mib=$2; shift 2 ;;
    --work) work=$2; shift 2 ;;
    --shm) shm=$2; shift 2 ;;
    *) echo "unknown argument $1" >&2; exit 2 ;;
  esac
done
engine=${KBENGINE:-build/bin/kbengine}
[ -x "$engine" ] || { echo "build kbengine first: $engine is missing" >&2; exit 1; }

piece=$((piece_mib * 1048576))
mkdir -p "$work"
places=("$work")
if [ -d "$shm" ] && [ "$(stat -f -c %T "$shm")" = tmpfs ]; then
  places+=("$shm/kb-flush-bench-$$")
else
  echo "(no tmpfs at $shm: the tmpfs half is skipped)"
fi
cleanup() { for p in "${places[@]}"; do rm -rf "$p"; done; }
trap cleanup EXIT

now() { date +%s%N; }
median() { sort -n | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2}'; }

# The steps, each into an empty out/ of the place $at; $durable says whether copies are synced.
split_engine() { "$engine" split "$at/source.bin" "$at/out" --format 0 --size "$piece" > /dev/null; }
split_copy() {
  cat "$at/source.bin" > "$at/out/source.bin"
  if [ "$durable" = 1 ]; then sync "$at/out/source.bin"; fi
}
join_engine() { "$engine" assemble "$at/series/source.001" "$at/out" > /dev/null; }
join_copy() {
  cat "$at"/series/source.[0-9][0-9][0-9] > "$at/out/source.bin"
  if [ "$durable" = 1 ]; then sync "$at/out/source.bin"; fi
}

# time_one STEP: its nanoseconds, with the output folder emptied and the disk idle first.
time_one() {
  local t0 t1
  rm -rf "$at/out"; mkdir -p "$at/out"
  sync
  t0=$(now)
  "$1"
  t1=$(now)
  echo $((t1 - t0))
}

measure() {
  at=$1 durable=$2
  local label=$3
  mkdir -p "$at"
  head -c $((size_mib * 1048576)) /dev/urandom > "$at/source.bin"
  rm -rf "$at/series"; mkdir -p "$at/series"
  "$engine" split "$at/source.bin" "$at/series" --format 0 --size "$piece" > /dev/null
  join_engine_check
  declare -A ns=()
  local steps=(split_engine split_copy join_engine join_copy) r i s t n=4 line=""
  for ((r = 1; r <= rounds; r++)); do
    # Each round starts one step further on: the engine and the copy take turns going first.
    for ((i = 0; i < n; i++)); do
      s=${steps[$(((i + r) % n))]}
      t=$(time_one "$s")
      ns[$s]+="$t "
      line+=" $s $((t / 1000000)) ms,"
    done
    echo "round $r:${line%,}"
    line=""
  done
  local se sc je jc
  se=$(echo ${ns[split_engine]} | tr ' ' '\n' | median)
  sc=$(echo ${ns[split_copy]} | tr ' ' '\n' | median)
  je=$(echo ${ns[join_engine]} | tr ' ' '\n' | median)
  jc=$(echo ${ns[join_copy]} | tr ' ' '\n' | median)
  local copy="cat"
  [ "$durable" = 1 ] && copy="cat + sync FILE"
  echo "== $label: $size_mib MiB, pieces of $piece_mib MiB, $rounds rounds, medians"
  awk -v se="$se" -v sc="$sc" -v je="$je" -v jc="$jc" -v copy="$copy" -v goal="$durable" 'BEGIN {
    printf "split: kbengine %8.1f ms, %-15s %8.1f ms, ratio %.2f%s\n", se / 1e6, copy, sc / 1e6,
      se / sc, goal ? (se / sc <= 1.10 ? " (goal <= 1.10: met)" : " (goal <= 1.10: NOT met)") : "";
    printf "join:  kbengine %8.1f ms, %-15s %8.1f ms, ratio %.2f%s\n", je / 1e6, copy, jc / 1e6,
      je / jc, goal ? (je / jc <= 1.10 ? " (goal <= 1.10: met)" : " (goal <= 1.10: NOT met)") : "";
  }'
}

# The join gives the source back, once, before anything is timed.
join_engine_check() {
  rm -rf "$at/out"; mkdir -p "$at/out"
  join_engine
  cmp -s "$at/source.bin" "$at/out/source.bin" || { echo "the join did not give the file back" >&2; exit 1; }
}

measure "${places[0]}" 1 "on a disk ($(stat -f -c %T "$work"))"
if [ "${#places[@]}" -gt 1 ]; then measure "${places[1]}" 0 "on tmpfs"; fi
