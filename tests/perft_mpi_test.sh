#!/usr/bin/env bash
# varnock-perft-mpi under mpirun: 1, 2 and 3 processes print
# byte for byte what one process alone prints, divide lines included, with
# and without a checkpoint; a process that fails, before the count or in
# it, ends the job with a non-zero status, a message naming its rank and no
# counts on standard output.
# Usage: perft_mpi_test.sh <path to varnock-perft-mpi>
set -u
perft="$1"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
# CI runs as root; this machine may have fewer cores than processes.
export OMPI_ALLOW_RUN_AS_ROOT=1 OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1
export OMPI_MCA_rmaps_base_oversubscribe=1
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

kiwipete="r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"
position3="8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1"

# same <arguments...>: every number of processes prints what one does.
same() {
  "$perft" --threads 1 "$@" >"$dir/alone" 2>"$dir/err" || fail "$* alone: $(cat "$dir/err")"
  for ranks in 1 2 3; do
    mpirun -np "$ranks" "$perft" --threads 1 "$@" >"$dir/out" 2>"$dir/err" ||
      fail "$* on $ranks processes: $(cat "$dir/err")"
    cmp -s "$dir/out" "$dir/alone" || fail "$* on $ranks processes printed other counts"
    [ "$(grep -c '^nodes ' "$dir/err")" -eq 1 ] || fail "$* on $ranks: not one summary line"
  done
}
same 5 startpos
same 6 "$position3"
same 4 "$kiwipete"
same 4 startpos "e2e4 e7e5"
same --no-merge 4 "$kiwipete"
same --units 7 6 startpos
same 1 startpos
same 0 startpos
same 3 "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1"

# Units counted by two processes and the rest by three, through the checkpoint.
"$perft" 6 startpos >"$dir/alone" 2>/dev/null
mpirun -np 2 "$perft" --threads 1 --checkpoint "$dir/run.ckpt" 6 startpos >/dev/null 2>&1
head -n 20 "$dir/run.ckpt" | grep -v '^unit [0-9]*[13579] ' >"$dir/half"
# Keep every other unit and seal the file again, as a run stopped part way leaves it.
python3 "$(dirname "$0")/seal_checkpoint.py" "$dir/half"
cp "$dir/half" "$dir/run.ckpt"
kept="$(grep -c '^unit ' "$dir/run.ckpt")"
mpirun -np 3 "$perft" --threads 1 --checkpoint "$dir/run.ckpt" 6 startpos >"$dir/out" 2>"$dir/err" ||
  fail "resuming on 3 processes: $(cat "$dir/err")"
cmp -s "$dir/out" "$dir/alone" || fail "resuming on 3 processes printed other counts"
grep -qx "work units 32: $kept from the checkpoint, $((32 - kept)) counted by 3 processes" \
  "$dir/err" || fail "resuming on 3 processes: $(cat "$dir/err")"

# fails <stderr pattern> <mpirun arguments...>: non-zero status, no counts.
fails() {
  local pattern="$1"
  shift
  timeout 120 mpirun "$@" >"$dir/out" 2>"$dir/err"
  local status=$?
  [ "$status" -ne 0 ] && [ "$status" -ne 124 ] || fail "$* gave status $status"
  [ -s "$dir/out" ] && fail "$* printed counts"
  grep -q -- "$pattern" "$dir/err" || fail "$*: no [$pattern] in [$(cat "$dir/err")]"
}
# A bad input: the first process says it, once.
fails "^varnock-perft: FEN 'x': expected 6 fields" -np 2 "$perft" 3 x
[ "$(grep -c '^varnock-perft' "$dir/err")" -eq 1 ] || fail "a bad input reported more than once"
# One process with an option the others lack fails before the count.
fails "^varnock-perft: rank 1: --threads: expected a positive number of threads, got '0'" \
  -np 1 "$perft" 5 startpos : -np 1 "$perft" --threads 0 5 startpos
# Rank 0 cannot write its checkpoint once the count has begun: it ends the job.
fails "^varnock-perft: rank 0: cannot write checkpoint $dir/none/x" \
  -np 2 "$perft" --threads 1 --checkpoint "$dir/none/x" 6 startpos
# A process killed in the count ends the job.
mpirun -np 2 "$perft" --threads 1 7 startpos >"$dir/out" 2>"$dir/err" &
job=$!
victim=""
for _ in $(seq 500); do
  for pid in $(pgrep -f "$perft --threads 1 7 startpos"); do
    if tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qx 'OMPI_COMM_WORLD_RANK=1'; then
      victim="$pid"
    fi
  done
  [ -n "$victim" ] && break
  sleep 0.02
done
sleep 0.3
[ -n "$victim" ] && kill -KILL "$victim"
wait "$job"
status=$?
[ -n "$victim" ] || fail "no rank 1 found to kill"
[ "$status" -ne 0 ] || fail "a killed process left status 0"
[ -s "$dir/out" ] && fail "a job with a killed process printed counts"
grep -q "rank 1" "$dir/err" || fail "the killed process is not named: $(cat "$dir/err")"

[ "$failures" -eq 0 ]
