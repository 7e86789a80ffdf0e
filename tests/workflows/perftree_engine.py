#!/usr/bin/env python3
"""Engines for the divide diff's tests, spoken to as perftree speaks to a
script: `perftree_engine.py MODE DEPTH FEN [MOVES]`.

MODE:
  castling=RIGHTS  varnock-perft's divide (the binary in $VARNOCK_PERFT) of
                   the FEN with its castling field replaced by RIGHTS: a move
                   generator that drops a right or grants one
  stockfish        Stockfish's divide
  crash            dies of SIGSEGV
  fail             says why on stderr and exits with status 3
  garbage          a divide line, then a line that is none
  hang             sleeps far past any timeout of the tests
"""
import os
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.realpath(__file__)), "..", "differential"))
from random_positions import Engine  # noqa: E402


def main(mode, depth, fen, moves=""):
    if mode == "crash":
        os.kill(os.getpid(), signal.SIGSEGV)
    if mode == "fail":
        print("perftree_engine: planted failure", file=sys.stderr)
        sys.exit(3)
    if mode == "garbage":
        print("a2a3 1\nnot a move line\n\n1")
        return
    if mode == "hang":
        time.sleep(600)
    if mode == "stockfish":
        with Engine() as engine:
            divide, total = engine.perft(fen, moves.split(), int(depth))
        for move in sorted(divide):
            print(f"{move} {divide[move]}")
        print(f"\n{total}")
        return
    fields = fen.split()
    fields[2] = mode.split("=", 1)[1]
    counted = subprocess.run([os.environ["VARNOCK_PERFT"], depth, " ".join(fields), moves],
                             stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    sys.stdout.write(counted.stdout)
    sys.exit(counted.returncode)


if __name__ == "__main__":
    main(*sys.argv[1:])
