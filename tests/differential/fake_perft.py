#!/usr/bin/env python3
"""Stands in for varnock-perft in test_stockfish_diff.py: Stockfish's counts
in varnock-perft's command line and output, with one planted fault.

FAKE_PERFT_LIE="m1 m2 ... mk X": the position after m1..mk has an extra
move X, counted as one leaf, so every count whose last ply is X's changes
by one along m1..mk. FAKE_PERFT_FAIL=1: exit with status 3 and a message.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from random_positions import Engine  # noqa: E402


def main(argv):
    if os.environ.get("FAKE_PERFT_FAIL"):
        print("fake_perft: planted failure", file=sys.stderr)
        return 3
    positionals = []
    i = 0
    while i < len(argv):
        if argv[i] in ("--memory", "--units", "--threads"):
            i += 2
        elif argv[i] == "--no-merge":
            i += 1
        else:
            positionals.append(argv[i])
            i += 1
    depth, fen = int(positionals[0]), positionals[1]
    moves = positionals[2].split() if len(positionals) > 2 else []
    with Engine(os.environ.get("FAKE_PERFT_STOCKFISH")) as engine:
        divide, _ = engine.perft(fen, moves, depth)
    lie = os.environ.get("FAKE_PERFT_LIE", "").split()
    if lie and len(moves) + depth == len(lie):
        prefix, extra = lie[:-1], lie[-1]
        if moves == prefix:
            divide[extra] = 1
        elif prefix[:len(moves)] == moves:
            divide[prefix[len(moves)]] += 1
    for move in sorted(divide):
        print(f"{move} {divide[move]}")
    print()
    print(sum(divide.values()))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
