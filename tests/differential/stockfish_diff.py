#!/usr/bin/env python3
"""varnock-perft's divides against Stockfish's, on random positions.

For every position and depth, Stockfish's `go perft` divide is the
reference; varnock-perft runs once per mode (merged: its defaults;
no-merge: --no-merge; tiny: a budget so small that the count takes many
passes, cut into work units). On a difference the divide is walked down:
the first differing move (in sorted order) is played and both programs count
one ply less, until their move lists differ or depth 1.

Usage: stockfish_diff.py --perft PATH --seed N --count K --depths 4,5
                         [--modes merged,no-merge,tiny] [--jobs J]
                         [--stockfish PATH] [--fens FILE] [--timeout S]
Exit status: 0 when every count agreed, 1 on a difference, 2 when a program
failed (crashed, ended with a non-zero status or printed what cannot be
read), whatever else was found.
"""
import argparse
import concurrent.futures
import os
import re
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import random_positions  # noqa: E402
from random_positions import Engine, EngineError  # noqa: E402

MODES = {
    "merged": [],
    "no-merge": ["--no-merge"],
    # The least budget: it still merges, and from depth 6 on takes several
    # passes per level; 7 work units cut even depth 5's stored level (ply 2)
    # into hash ranges, each expanding the level above again.
    "tiny": ["--memory", "1", "--units", "7"],
}

PERFTREE_MOVE = re.compile(r"^([a-h][1-8][a-h][1-8][qrbn]?) (\d+)$")


class ProgramError(RuntimeError):
    pass


def parse_perftree(text):
    """varnock-perft's stdout: sorted "<move> <count>" lines, an empty line,
    the total. Returns ({move: count}, total); raises ValueError."""
    if not text.endswith("\n"):
        raise ValueError("output does not end with a newline")
    lines = text[:-1].split("\n")
    if len(lines) < 2 or lines[-2] != "":
        raise ValueError("no empty line before the total")
    if not lines[-1].isdigit():
        raise ValueError(f"total is not a number: {lines[-1]!r}")
    divide = {}
    previous = None
    for line in lines[:-2]:
        match = PERFTREE_MOVE.match(line)
        if not match:
            raise ValueError(f"not a '<move> <count>' line: {line!r}")
        move = match.group(1)
        if previous is not None and move <= previous:
            raise ValueError(f"moves not in strictly sorted order: {previous} then {move}")
        previous = move
        divide[move] = int(match.group(2))
    return divide, int(lines[-1])


def run_perft(perft, mode, fen, moves, depth, timeout):
    args = [perft, *MODES[mode], str(depth), fen] + ([" ".join(moves)] if moves else [])
    shown = " ".join(f"'{a}'" if " " in a else a for a in args)
    try:
        done = subprocess.run(args, capture_output=True, text=True, timeout=timeout)
    except subprocess.TimeoutExpired:
        raise ProgramError(f"{shown}: no answer in {timeout} s")
    if done.returncode != 0:
        raise ProgramError(f"{shown}: status {done.returncode}\n  stderr: "
                           + done.stderr.strip().replace("\n", "\n  stderr: "))
    try:
        return parse_perftree(done.stdout)
    except ValueError as e:
        raise ProgramError(f"{shown}: unreadable output ({e})\n  stdout: {done.stdout[:500]!r}")


def walk_down(engine, perft, mode, depth, fen, timeout):
    """Report lines following the first differing move down to where the
    move lists differ (or depth 1)."""
    moves = []
    report = [f"  walk down ({mode}):"]
    while True:
        sf_divide, sf_total = engine.perft(fen, moves, depth)
        vp_divide, vp_total = run_perft(perft, mode, fen, moves, depth, timeout)
        step = (f"    [{' '.join(moves) or 'root'}] depth {depth}: stockfish {sf_total}, "
                f"varnock-perft {vp_total}")
        only_sf = sorted(set(sf_divide) - set(vp_divide))
        only_vp = sorted(set(vp_divide) - set(sf_divide))
        if only_sf or only_vp:
            report.append(step)
            report.append(f"    moves only stockfish lists: {' '.join(only_sf) or '-'}")
            report.append(f"    moves only varnock-perft lists: {' '.join(only_vp) or '-'}")
            break
        differing = sorted(m for m in sf_divide if sf_divide[m] != vp_divide[m])
        if not differing:
            report.append(step + "; the divides agree, varnock-perft's total does not")
            break
        first = differing[0]
        report.append(step + f"; first differing move {first}: stockfish {sf_divide[first]}, "
                      f"varnock-perft {vp_divide[first]}")
        if depth == 1:
            break
        moves.append(first)
        depth -= 1
    board, checkers = engine.boards(fen, [moves])[0]
    report.append(f"    position there: {board} (checkers: {' '.join(checkers) or '-'})")
    command = ["varnock-perft", *MODES[mode], str(depth), f"'{fen}'"]
    report.append("    to reproduce: " + " ".join(command)
                  + (f" '{' '.join(moves)}'" if moves else ""))
    return report


class Checker:
    """Counts positions; each worker thread has its own Stockfish."""

    def __init__(self, args):
        self.args = args
        self.local = threading.local()
        self.engines = []
        self.lock = threading.Lock()
        self.calls = 0
        self.call_seconds = 0.0

    def engine(self):
        if getattr(self.local, "engine", None) is None:
            self.local.engine = Engine(self.args.stockfish)
            with self.lock:
                self.engines.append(self.local.engine)
        return self.local.engine

    def drop_engine(self):
        engine = getattr(self.local, "engine", None)
        if engine is not None:
            engine.close()
            self.local.engine = None

    def timed_perft(self, mode, fen, depth):
        start = time.perf_counter()
        result = run_perft(self.args.perft, mode, fen, [], depth, self.args.timeout)
        with self.lock:
            self.calls += 1
            self.call_seconds += time.perf_counter() - start
        return result

    def check(self, fen):
        """(outcome, nodes compared, report lines); outcome is 'pass',
        'mismatch' or 'error'."""
        args = self.args
        report = []
        nodes = 0
        outcome = "pass"
        first = None
        try:
            engine = self.engine()
            for depth in args.depths:
                sf = engine.perft(fen, [], depth)
                for mode in args.modes:
                    vp = self.timed_perft(mode, fen, depth)
                    nodes += sf[1]
                    if vp != sf:
                        report.append(f"  depth {depth}, {mode}: stockfish {sf[1]}, "
                                      f"varnock-perft {vp[1]}")
                        first = first or (mode, depth)
            if first:
                # One walk per position: the other modes and depths mostly
                # repeat it.
                outcome = "mismatch"
                report.extend(walk_down(engine, args.perft, *first, fen=fen,
                                        timeout=args.timeout))
        except ProgramError as e:
            outcome = "error"
            report.append(f"  varnock-perft failed: {e}")
        except EngineError as e:
            outcome = "error"
            report.append(f"  stockfish failed: {e}")
            self.drop_engine()
        return outcome, nodes, report

    def close(self):
        for engine in self.engines:
            engine.close()


def read_fens(path):
    with open(path) as f:
        return [line.strip() for line in f if line.strip() and not line.startswith("#")]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--perft", required=True, help="the varnock-perft binary")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--count", type=int, help="positions (default: all of --fens, else 100)")
    parser.add_argument("--depths", default="4,5")
    parser.add_argument("--modes", default="merged,no-merge,tiny")
    parser.add_argument("--jobs", type=int, default=1)
    parser.add_argument("--stockfish")
    parser.add_argument("--fens", help="file of FENs, one a line, instead of random positions")
    parser.add_argument("--timeout", type=float, default=600,
                        help="seconds one varnock-perft call may take")
    args = parser.parse_args()
    args.depths = [int(d) for d in args.depths.split(",")]
    args.modes = args.modes.split(",")
    unknown = [m for m in args.modes if m not in MODES]
    if unknown or any(d < 1 for d in args.depths) or args.jobs < 1:
        parser.error(f"modes are {', '.join(MODES)}; depths and jobs at least 1")
    if not os.access(args.perft, os.X_OK):
        parser.error(f"{args.perft} is not an executable")
    args.stockfish = random_positions.find_stockfish(args.stockfish)

    started = time.perf_counter()
    if args.fens:
        fens = read_fens(args.fens)[:args.count]
    else:
        with Engine(args.stockfish) as engine:
            fens = list(random_positions.generate(engine, args.seed, args.count or 100))
    print(f"{len(fens)} positions ({'from ' + args.fens if args.fens else f'seed {args.seed}'}) "
          f"in {time.perf_counter() - started:.1f} s", flush=True)

    checker = Checker(args)
    passed = failed = errors = 0
    nodes = 0
    try:
        with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
            for index, (fen, (outcome, counted, report)) in enumerate(
                    zip(fens, pool.map(checker.check, fens)), 1):
                nodes += counted
                if outcome == "pass":
                    passed += 1
                else:
                    failed += 1
                    errors += outcome == "error"
                    print(f"{'FAILED' if outcome == 'error' else 'MISMATCH'} #{index}: {fen}")
                    print("\n".join(report), flush=True)
                if index % 100 == 0 and index < len(fens):
                    print(f"[{index}/{len(fens)}] {passed} passed, {failed} failed, "
                          f"{time.perf_counter() - started:.1f} s", flush=True)
    finally:
        checker.close()
    mean = 1000 * checker.call_seconds / checker.calls if checker.calls else 0
    print(f"positions {len(fens)}, depths {','.join(map(str, args.depths))}, "
          f"modes {','.join(args.modes)}, nodes compared {nodes}, "
          f"{checker.calls} varnock-perft calls of {mean:.1f} ms on average, "
          f"{time.perf_counter() - started:.1f} s")
    print(f"{passed} passed, {failed} failed", flush=True)
    return 2 if errors else 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
