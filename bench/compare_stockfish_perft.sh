#!/usr/bin/env bash
# Single thread against single thread: the move generator's host perft
# (varnock_perft_bench) and Stockfish's `go perft`, on the start position at
# depth 6 and Kiwipete at depth 5, in the same run. Stockfish is timed as a
# whole process. Prints both nodes-per-second figures and their ratio.
#
# Usage: bench/compare_stockfish_perft.sh [build-dir]   (default build/bench)
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
build=${1:-build/bench}

stockfish=/usr/games/stockfish
if [ ! -x "$stockfish" ]; then
  apt-get update
  DEBIAN_FRONTEND=noninteractive apt-get install -y stockfish
fi

if [ ! -f "$build/CMakeCache.txt" ]; then
  # The compiler of the CPU presets.
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=clang++
fi
cmake --build "$build" --target varnock_perft_bench -j 2

bench_out=$("$build/bench/varnock_perft_bench")
echo "$bench_out"
echo

# Nodes and wall seconds of one Stockfish process running `go perft`.
stockfish_perft() {
  local position=$1 depth=$2 start end nodes
  start=$(date +%s.%N)
  nodes=$(printf '%s\ngo perft %s\n' "$position" "$depth" | "$stockfish" |
    awk '/^Nodes searched/ {print $3}')
  end=$(date +%s.%N)
  awk -v n="$nodes" -v a="$start" -v b="$end" 'BEGIN { printf "%s %.3f\n", n, b - a }'
}

printf 'position\tdepth\tnodes\tvarnock_nps\tstockfish_nps\tratio\n'
while IFS=$'\t' read -r name depth nodes seconds nps; do
  case $name in
    startpos) position='position startpos' ;;
    kiwipete)
      position='position fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1' ;;
    *) continue ;;
  esac
  read -r sf_nodes sf_seconds < <(stockfish_perft "$position" "$depth")
  if [ "$sf_nodes" != "$nodes" ]; then
    echo "$name: Stockfish counts $sf_nodes nodes, varnock_perft_bench $nodes" >&2
    exit 1
  fi
  awk -v n="$name" -v d="$depth" -v nodes="$nodes" -v v="$nps" -v s="$sf_seconds" \
    'BEGIN { sf = nodes / s; printf "%s\t%s\t%s\t%.0f\t%.0f\t%.2f\n", n, d, nodes, v, sf, v / sf }'
done <<<"$(tail -n +2 <<<"$bench_out")"
