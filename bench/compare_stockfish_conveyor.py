#!/usr/bin/env python3
"""Whole-process comparison of Varnock's CPU build with Stockfish's perft.

Runs, in one run on the same machine:
  1. `varnock --scenario cpw_start --target-depth 7` against Stockfish's
     `go perft 7` on the start position: wall times, their ratio, and
     Varnock's peak resident memory;
  2. every corpus scenario that completes at target depth 7 (its last row is
     a direct count), one process each, against Stockfish's `go perft 7` on
     the same position: per-scenario and total wall times and ratios.
Stockfish's perft uses one thread; Varnock's stand-in uses every hardware
thread. Every count is checked: Varnock's against Stockfish's. With
--repeat N each process runs N times, the two programs taking turns, and the
shortest wall time of each counts: on a shared machine the other tenants
only ever add time.

Usage: bench/compare_stockfish_conveyor.py [--varnock PATH] [--stockfish PATH] [--only-start]
                                           [--repeat N]
"""
import argparse
import re
import os
import resource
import shutil
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def ensure_stockfish(path):
    if path and os.path.exists(path):
        return path
    for candidate in ("/usr/games/stockfish", shutil.which("stockfish")):
        if candidate and os.path.exists(candidate):
            return candidate
    print("installing the Debian package stockfish", file=sys.stderr)
    subprocess.run(["apt-get", "install", "-y", "stockfish"], check=True,
                   stdout=subprocess.DEVNULL)
    return "/usr/games/stockfish"


def timed(args, stdin_text=None):
    """Runs a whole process; returns (stdout, wall seconds, peak RSS in MiB)."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
    start = time.perf_counter()
    done = subprocess.run(args, input=stdin_text, capture_output=True, text=True)
    wall = time.perf_counter() - start
    peak = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
    if done.returncode != 0:
        sys.exit(f"{args[0]} failed ({done.returncode}): {done.stderr.strip()}")
    # ru_maxrss is the largest child so far: exact for the first, a bound after.
    return done.stdout, wall, max(peak, before) / 1024.0


def stockfish_perft(stockfish, fen, depth):
    script = f"position fen {fen}\ngo perft {depth}\nquit\n"
    out, wall, _ = timed([stockfish], script)
    for line in out.splitlines():
        if line.startswith("Nodes searched:"):
            return int(line.split(":")[1]), wall
    sys.exit("stockfish printed no node count")


def varnock_rows(varnock, scenario, depth):
    out, wall, peak = timed([varnock, "--scenario", scenario, "--target-depth", str(depth)])
    lines = out.splitlines()
    header = lines[0].split("\t")
    rows = [dict(zip(header, line.split("\t"))) for line in lines[1:]]
    return rows, wall, peak


def best_of(repeat, varnock, stockfish, scenario, fen, depth):
    """Both programs `repeat` times, taking turns: Varnock's rows, peak RSS of
    its first run, Stockfish's nodes and the shortest wall time of each
    (Stockfish runs only when Varnock's last row is a direct count)."""
    rows, v_wall, v_peak = varnock_rows(varnock, scenario, depth)
    completes = rows[-1]["stop_reason"] == "target_depth_direct_count"
    sf_nodes, sf_wall = stockfish_perft(stockfish, fen, depth) if completes else (None, None)
    for _ in range(repeat - 1):
        v_wall = min(v_wall, varnock_rows(varnock, scenario, depth)[1])
        if completes:
            sf_wall = min(sf_wall, stockfish_perft(stockfish, fen, depth)[1])
    return rows, v_wall, v_peak, sf_nodes, sf_wall


def corpus():
    """(id, fen) of every scenario, in table order, read from the corpus source."""
    with open(os.path.join(ROOT, "benchmark", "corpus.cpp")) as source:
        return re.findall(r'\{"([a-z0-9_]+)",\s*"([^"]+)"', source.read())


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--varnock", default=os.path.join(ROOT, "build", "default", "varnock"))
    parser.add_argument("--stockfish")
    parser.add_argument("--only-start", action="store_true")
    parser.add_argument("--repeat", type=int, default=1, metavar="N",
                        help="runs of each process; the shortest counts (default 1)")
    args = parser.parse_args()
    if args.repeat < 1:
        parser.error("--repeat must be at least 1")
    stockfish = ensure_stockfish(args.stockfish)
    if not os.path.exists(args.varnock):
        sys.exit(f"no varnock binary at {args.varnock}: build it with "
                 "cmake --preset default && cmake --build --preset default")

    fens = dict(corpus())
    print(f"machine: {os.cpu_count()} hardware threads; stockfish: {stockfish}")

    rows, v_wall, v_peak, sf_nodes, sf_wall = best_of(args.repeat, args.varnock, stockfish,
                                                      "cpw_start", fens["cpw_start"], 7)
    last = rows[-1]
    if sf_nodes is None:
        sys.exit(f"varnock stopped the start position at depth 7: {last['stop_reason']}")
    v_nodes = int(last["next_odd_rows"])
    status = "ok" if v_nodes == sf_nodes else "MISMATCH"
    print(f"\ncpw_start depth 7: varnock {v_wall:.2f} s ({v_nodes} nodes, {last['stop_reason']}), "
          f"stockfish {sf_wall:.2f} s ({sf_nodes} nodes) -> varnock is {sf_wall / v_wall:.2f}x faster "
          f"[{status}]")
    print(f"varnock peak resident memory: {v_peak:.0f} MiB (pool address space 1863 MiB)")
    if args.only_start:
        return 0 if status == "ok" else 1

    print(f"\n{'scenario':32} {'nodes':>12} {'varnock_s':>10} {'stockfish_s':>12} {'ratio':>7}")
    total_v = total_s = 0.0
    failures = 0
    for scenario, fen in corpus():
        rows, wall, _, sf_nodes, sf_wall = best_of(args.repeat, args.varnock, stockfish,
                                                   scenario, fen, 7)
        last = rows[-1]
        if sf_nodes is None:
            print(f"{scenario:32} {'':>12} {wall:10.2f} {'-':>12} {'-':>7}  stops: {last['stop_reason']}")
            continue
        nodes = int(last["next_odd_rows"])
        ok = nodes == sf_nodes
        failures += not ok
        total_v += wall
        total_s += sf_wall
        print(f"{scenario:32} {nodes:12d} {wall:10.2f} {sf_wall:12.2f} {sf_wall / wall:7.2f}"
              + ("" if ok else f"  MISMATCH stockfish {sf_nodes}"))
    print(f"{'total (completing scenarios)':32} {'':>12} {total_v:10.2f} {total_s:12.2f} "
          f"{total_s / total_v:7.2f}")
    return 1 if failures or status != "ok" else 0


if __name__ == "__main__":
    sys.exit(main())
