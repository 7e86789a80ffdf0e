#!/usr/bin/env python3
"""Times varnock-perft of the MPI build on 1 and 2 processes of one worker thread each.

Runs, alternating, `mpirun -np 1` and `mpirun -np 2` of the same count cut
into the same work units (and the one-process count without units, for
scale), checks that every run prints the same divide, and prints for each
the median whole-process time and the counting time of the summary line,
then the speedup of 2 processes over 1.

    python3 bench/compare_ranks.py --perft build/mpi/varnock-perft [--depth 8] [--units 32] [--reps 3]
"""
import argparse
import os
import re
import statistics
import subprocess
import sys
import time

SUMMARY = re.compile(r"^nodes (\d+), ([0-9.]+) s,", re.M)


def run(command):
    started = time.monotonic()
    done = subprocess.run(command, capture_output=True, text=True)
    wall = time.monotonic() - started
    if done.returncode != 0:
        sys.exit(f"{' '.join(command)} failed: {done.stderr.strip()}")
    return done.stdout, wall, float(SUMMARY.search(done.stderr).group(2))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--perft", default="build/mpi/varnock-perft",
                        help="varnock-perft built with VARNOCK_MPI")
    parser.add_argument("--fen", default="startpos")
    parser.add_argument("--depth", type=int, default=8)
    parser.add_argument("--units", type=int, default=32)
    parser.add_argument("--memory", default="4096", help="--memory of each process, in MiB")
    parser.add_argument("--reps", type=int, default=3)
    args = parser.parse_args()
    os.environ.setdefault("OMPI_ALLOW_RUN_AS_ROOT", "1")
    os.environ.setdefault("OMPI_ALLOW_RUN_AS_ROOT_CONFIRM", "1")

    count = [args.perft, "--threads", "1", "--memory", args.memory]
    cut = ["--units", str(args.units), str(args.depth), args.fen]
    setups = {
        "1 process, not cut": count + [str(args.depth), args.fen],
        "1 process": ["mpirun", "-np", "1"] + count + cut,
        "2 processes": ["mpirun", "-np", "2"] + count + cut,
    }
    walls = {name: [] for name in setups}
    counting = {name: [] for name in setups}
    divides = set()
    for _ in range(args.reps):
        for name, command in setups.items():
            divide, wall, seconds = run(command)
            divides.add(divide)
            walls[name].append(wall)
            counting[name].append(seconds)
    if len(divides) != 1:
        sys.exit("the runs printed different counts")

    print(f"{args.fen} depth {args.depth}, {args.units} work units, one worker thread per "
          f"process, median of {args.reps} alternating runs")
    print("| run | whole process s | counting s |")
    print("|---|---|---|")
    for name in setups:
        print(f"| {name} | {statistics.median(walls[name]):.2f} | "
              f"{statistics.median(counting[name]):.2f} |")
    one, two = statistics.median(walls["1 process"]), statistics.median(walls["2 processes"])
    print(f"speedup of 2 processes over 1: {one / two:.2f} (whole process), "
          f"{statistics.median(counting['1 process']) / statistics.median(counting['2 processes']):.2f} (counting)")


if __name__ == "__main__":
    main()
