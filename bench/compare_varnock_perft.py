#!/usr/bin/env python3
"""varnock-perft against Stockfish's perft and against the benchmark.

In one run on the same machine, whole processes timed by the wall clock:
  1. `varnock-perft 8 startpos --memory 2048` against Stockfish's
     `go perft 8`: times, ratio, counts, varnock-perft's peak resident
     memory against the 2 GiB budget;
  2. `varnock-perft 7 startpos` against `varnock --scenario cpw_start
     --target-depth 7`: the cost of splitting and finishing per root move;
  3. the divide of several positions (some after moves) against Stockfish's,
     line by line.
Stockfish's perft uses one thread; the CPU build uses every hardware thread.

Usage: bench/compare_varnock_perft.py [--build DIR] [--stockfish PATH] [--skip-depth-8]
"""
import argparse
import os
import sys

from compare_stockfish_conveyor import ROOT, ensure_stockfish, timed

START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"

# (FEN, UCI moves, depth): divides compared with Stockfish's.
DIVIDES = [
    ("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", "", 4),
    ("8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", "", 5),
    ("r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", "", 4),
    ("rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", "", 4),
    (START, "e2e4 d7d5 e4e5 f7f5", 4),
    (START, "d2d4 e7e5 d4e5 f7f5 e5f6", 4),
    ("r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "a8b8 h1h7", 4),
    ("8/P7/8/8/8/8/7p/K6k w - - 0 1", "a7a8n", 5),
]


def perft_divide(binary, depth, fen, moves="", extra=()):
    args = [binary, *extra, str(depth), fen] + ([moves] if moves else [])
    out, wall, peak = timed(args)
    lines = out.split("\n")
    blank = lines.index("")
    divide = dict(line.split(" ") for line in lines[:blank])
    return {m: int(c) for m, c in divide.items()}, int(lines[blank + 1]), wall, peak


def stockfish_divide(stockfish, fen, moves, depth):
    script = f"position fen {fen}" + (f" moves {moves}" if moves else "") + f"\ngo perft {depth}\nquit\n"
    out, wall, _ = timed([stockfish], script)
    divide, total = {}, None
    for line in out.splitlines():
        if line.startswith("Nodes searched:"):
            total = int(line.split(":")[1])
        elif ": " in line and len(line.split(": ")[0]) in (4, 5):
            move, count = line.split(": ")
            divide[move] = int(count)
    return divide, total, wall


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=os.path.join(ROOT, "build", "ci"))
    parser.add_argument("--stockfish")
    parser.add_argument("--skip-depth-8", action="store_true")
    args = parser.parse_args()
    perft = os.path.join(args.build, "varnock-perft")
    varnock = os.path.join(args.build, "varnock")
    for binary in (perft, varnock):
        if not os.path.exists(binary):
            sys.exit(f"no {binary}: build it with cmake --workflow --preset test")
    stockfish = ensure_stockfish(args.stockfish)
    print(f"machine: {os.cpu_count()} hardware threads; stockfish: {stockfish}")
    failures = 0

    if not args.skip_depth_8:
        _, total, wall, peak = perft_divide(perft, 8, "startpos", extra=("--memory", "2048"))
        _, sf_total, sf_wall = stockfish_divide(stockfish, START, "", 8)
        ok = total == sf_total and peak <= 2048
        failures += not ok
        print(f"\nstartpos depth 8: varnock-perft {wall:.2f} s, stockfish {sf_wall:.2f} s -> "
              f"{sf_wall / wall:.2f}x; nodes {total} (stockfish {sf_total}); "
              f"peak resident {peak:.0f} MiB of the 2048 MiB budget [{'ok' if ok else 'FAIL'}]")

    _, total, wall, _ = perft_divide(perft, 7, "startpos")
    out, bench_wall, _ = timed([varnock, "--scenario", "cpw_start", "--target-depth", "7"])
    bench_total = int(out.splitlines()[-1].split("\t")[6])
    ok = total == bench_total
    failures += not ok
    print(f"\nstartpos depth 7: varnock-perft {wall:.2f} s, varnock benchmark {bench_wall:.2f} s -> "
          f"tool / benchmark {wall / bench_wall:.3f}; nodes {total} [{'ok' if ok else 'FAIL'}]")

    print("\ndivides against stockfish:")
    for fen, moves, depth in DIVIDES:
        divide, total, wall, _ = perft_divide(perft, depth, fen, moves)
        sf_divide, sf_total, sf_wall = stockfish_divide(stockfish, fen, moves, depth)
        ok = divide == sf_divide and total == sf_total
        failures += not ok
        print(f"  {'ok' if ok else 'DIFFERS'} depth {depth} {fen} {moves}: {total} nodes, "
              f"{len(divide)} root moves")
        if not ok:
            for move in sorted(set(divide) | set(sf_divide)):
                if divide.get(move) != sf_divide.get(move):
                    print(f"    {move}: varnock-perft {divide.get(move)} stockfish {sf_divide.get(move)}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
