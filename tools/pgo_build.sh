#!/usr/bin/env bash
# Builds the CPU build's fastest programs, build/pgo/varnock and
# build/pgo/varnock-perft, with profile-guided optimisation (Clang):
#   1. the pgo-train preset builds programs that record an execution profile;
#   2. they run the training workload: the benchmark's 18 positions to depth
#      7, and varnock-perft with and without merging;
#   3. llvm-profdata merges what they wrote into build/pgo-train/varnock.profdata;
#   4. the pgo preset builds everything again, optimised with that profile.
#   5. the optimised varnock's depth-7 table is checked against the training
#      run's counts.
# About 14 minutes on 2 cores; CI leaves it out. Usage: tools/pgo_build.sh
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

# llvm-profdata must read what this Clang's instrumentation writes: take the
# one of Clang's own version first.
clang_major=$(clang++ -dumpversion | cut -d. -f1)
profdata=$(command -v "llvm-profdata-$clang_major" || command -v llvm-profdata || true)
if [ -z "$profdata" ]; then
  echo "tools/pgo_build.sh: llvm-profdata not found (Debian package llvm-$clang_major)" >&2
  exit 1
fi

cmake --preset pgo-train
cmake --build --preset pgo-train

train=build/pgo-train
rm -rf "$train/profiles"
mkdir -p "$train/profiles"
# %p: one file per process; the kernels' worker threads add to their
# process's file.
export LLVM_PROFILE_FILE="$PWD/$train/profiles/%p.profraw"
# The worker threads add to the same counters: on two processors they would
# pass those cache lines back and forth on every count, ten times slower
# than taking turns on one.
pin=()
if command -v taskset >/dev/null; then
  pin=(taskset -c "$(python3 -c 'import os; print(min(os.sched_getaffinity(0)))')")
fi
kiwipete="r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"
"${pin[@]}" "$train/varnock" --scenario all --target-depth 7 \
  --out "$train/profiles/training.tsv" >/dev/null
"${pin[@]}" "$train/varnock-perft" 7 startpos >/dev/null
"${pin[@]}" "$train/varnock-perft" --no-merge 5 "$kiwipete" >/dev/null
"${pin[@]}" "$train/varnock-perft" 5 "$kiwipete" "e2a6 b4c3" >/dev/null
"$profdata" merge -o "$train/varnock.profdata" "$train"/profiles/*.profraw

cmake --preset pgo
# Every object depends on the profile, which ninja does not track.
cmake --build --preset pgo --clean-first

# The optimised programs count what the instrumented ones counted.
build/pgo/varnock --scenario all --target-depth 7 --out "$train/profiles/pgo.tsv" >/dev/null
if ! python3 bench/compare_results.py "$train/profiles/training.tsv" "$train/profiles/pgo.tsv" \
  >"$train/profiles/compare.txt"; then
  cat "$train/profiles/compare.txt"
  echo "tools/pgo_build.sh: build/pgo/varnock counts differ from the training run's" >&2
  exit 1
fi
echo "tools/pgo_build.sh: built build/pgo/varnock and build/pgo/varnock-perft; their depth-7 table matches the training run's counts"
