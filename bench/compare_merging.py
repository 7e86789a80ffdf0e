#!/usr/bin/env python3
"""Times varnock-perft with and without merging identical positions.

For each position and depth: the time of both runs, their peak memory, the
rows before and after each merge, and whether the totals agree (with each
other and with the known count). Prints a Markdown table; exit status 1
when any count differs.

    python3 bench/compare_merging.py --build build/ci [--memory 4096] [--skip-keep-above SECONDS]

A run without merging whose expected time passes --skip-keep-above is not
run but estimated, and marked so: its time grows with the count, so the
estimate is the last measured run of the same position scaled by the
ratio of the counts.
"""
import argparse
import re
import subprocess
import sys
import time

STARTPOS = "startpos"
KIWIPETE = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"
POSITION3 = "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1"

# (name, FEN, depth, published count or None)
CASES = [
    ("start", STARTPOS, 7, 3195901860),
    ("start", STARTPOS, 8, 84998978956),
    ("start", STARTPOS, 9, 2439530234167),
    ("kiwipete", KIWIPETE, 5, 193690690),
    ("kiwipete", KIWIPETE, 6, 8031647685),
    ("kiwipete", KIWIPETE, 7, 374190009323),
    ("position 3", POSITION3, 7, 178633661),
    ("position 3", POSITION3, 8, 3009794393),
    ("position 3", POSITION3, 9, None),  # checked against the run without merging
]

SUMMARY = re.compile(r"^nodes (\d+), ([0-9.]+) s, .* peak memory (\d+) MiB", re.M)
STATS = re.compile(r"^ply (\d+): children (\d+), positions (\d+), with their root (\d+)", re.M)


def run(binary, args):
    started = time.monotonic()
    done = subprocess.run([binary] + args, capture_output=True, text=True)
    wall = time.monotonic() - started
    if done.returncode != 0:
        sys.exit(f"{binary} {' '.join(args)} failed: {done.stderr.strip()}")
    total = int(done.stdout.strip().splitlines()[-1])
    summary = SUMMARY.search(done.stderr)
    levels = [tuple(int(x) for x in m.groups()) for m in STATS.finditer(done.stderr)]
    return {"total": total, "seconds": wall, "peak": int(summary.group(3)), "levels": levels,
            "divide": done.stdout}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default="build/ci", help="build folder with varnock-perft")
    parser.add_argument("--memory", default="4096", help="--memory of every run, in MiB")
    parser.add_argument("--skip-keep-above", type=float, default=300,
                        help="estimate, not run, a run without merging expected to take longer")
    options = parser.parse_args()
    binary = f"{options.build}/varnock-perft"

    print("| position | depth | count | merged s | not merged s | speedup | peak MiB merged / not |"
          " rows before → after merging, per ply |")
    print("|---|---|---|---|---|---|---|---|")
    failed = False
    last_keep = {}  # position name -> (seconds, count) of its last run without merging
    for name, fen, depth, known in CASES:
        args = ["--memory", options.memory, str(depth), fen]
        merged = run(binary, ["--stats"] + args)
        seconds, count = last_keep.get(name, (0, 1))
        expected_keep = seconds * merged["total"] / count
        if expected_keep > options.skip_keep_above:
            keep = None
            keep_text, peak_keep = f"~{expected_keep:.0f} (estimated)", "–"
            speedup = f"~{expected_keep / merged['seconds']:.1f}x"
        else:
            keep = run(binary, ["--no-merge"] + args)
            last_keep[name] = (keep["seconds"], keep["total"])
            keep_text, peak_keep = f"{keep['seconds']:.2f}", str(keep["peak"])
            speedup = f"{keep['seconds'] / merged['seconds']:.1f}x"
            if keep["divide"] != merged["divide"]:
                failed = True
                print(f"DIVIDE DIFFERS for {name} depth {depth}", file=sys.stderr)
        if known is None and keep is None:
            failed = True
            print(f"NOTHING TO CHECK {name} depth {depth} against", file=sys.stderr)
        if known is not None and merged["total"] != known:
            failed = True
            print(f"COUNT DIFFERS for {name} depth {depth}: {merged['total']} != {known}",
                  file=sys.stderr)
        rows = ", ".join(f"{ply}: {children:,} → {positions:,}"
                         for ply, children, positions, _ in merged["levels"])
        print(f"| {name} | {depth} | {merged['total']:,} | {merged['seconds']:.2f} | {keep_text} |"
              f" {speedup} | {merged['peak']} / {peak_keep} | {rows} |", flush=True)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
