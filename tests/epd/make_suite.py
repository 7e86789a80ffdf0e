#!/usr/bin/env python3
"""Writes the EPD suite that `varnock-perft --epd` checks: random positions
rich in castling, en passant, promotions and captures on rook corners
(tests/differential/random_positions.py), with Stockfish's `go perft` counts.

Usage: make_suite.py --seed N --count K [--depth D] [--deeper-nodes M]
                     [--stockfish PATH] > tricky_moves.epd
Every position gets depths 1 to D; one more depth where its estimate
(d[D] * d[D] / d[D-1]) is at most M nodes, so small trees are checked
deeper. The same arguments and Stockfish give the same file.
"""
import argparse
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "differential"))
from random_positions import Engine, generate  # noqa: E402


def counts(engine, fen, depth, deeper_nodes):
    """{depth: Stockfish's count} for depths 1..depth, and depth + 1 when small."""
    found = {}
    for d in range(1, depth + 1):
        found[d] = engine.perft(fen, [], d)[1]
    last, before = found[depth], found[depth - 1]
    if before and last * last // before <= deeper_nodes:
        found[depth + 1] = engine.perft(fen, [], depth + 1)[1]
    return found


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--seed", type=int, required=True)
    parser.add_argument("--count", type=int, required=True)
    parser.add_argument("--depth", type=int, default=5)
    parser.add_argument("--deeper-nodes", type=int, default=20_000_000)
    parser.add_argument("--stockfish")
    args = parser.parse_args()
    with Engine(args.stockfish) as engine:
        version = subprocess.run([engine.path], input="quit\n", capture_output=True,
                                 text=True).stdout.splitlines()[0].split(" by ")[0]
        print(f"# {args.count} random positions (seed {args.seed}), counts from {version}'s "
              "go perft.")
        print(f"# Made by tests/epd/make_suite.py --seed {args.seed} --count {args.count} "
              f"--depth {args.depth} --deeper-nodes {args.deeper_nodes}")
        for fen in generate(engine, args.seed, args.count):
            found = counts(engine, fen, args.depth, args.deeper_nodes)
            print(fen + "".join(f" ;D{d} {n}" for d, n in sorted(found.items())), flush=True)


if __name__ == "__main__":
    main()
