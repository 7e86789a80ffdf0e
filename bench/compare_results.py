#!/usr/bin/env python3
"""Compares two varnock results tables: for each (scenario, wave) in both, the
time of each stage in both runs and their ratio, with changes beyond the noise
threshold marked; rows in one table only are listed. Counts must agree: a
count that differs between the tables, or a row that stopped on a count
mismatch, is a bug, not a speed change, and makes the exit status 1.

Usage: bench/compare_results.py BASE.tsv NEW.tsv [--threshold PERCENT]
"""
import argparse

from results_table import COUNT_COLUMNS, KEY, STAGES, fail, load_table, stage_times

import pandas as pd  # after results_table, which reports a missing pandas


def keyed_stage_times(table):
    times = stage_times(table)
    times[KEY] = table[KEY]
    return times


def stage_lines(base, new, threshold):
    """One line per stage that ran in either run of a shared (scenario, wave), base order."""
    shared = keyed_stage_times(base).merge(keyed_stage_times(new), on=KEY, suffixes=(" base", " new"))
    lines = []
    for _, row in shared.iterrows():
        for stage, _, _ in STAGES:
            base_us, new_us = row[f"{stage} base"], row[f"{stage} new"]
            if base_us == 0 and new_us == 0:
                continue
            if base_us == 0 or new_us == 0:
                ratio, change = "", f"ran in {'new' if base_us == 0 else 'base'} only"
            else:
                ratio = new_us / base_us
                change = ("slower" if ratio > 1 + threshold else
                          "faster" if ratio < 1 / (1 + threshold) else "")
                ratio = f"{ratio:.3f}"
            lines.append({"scenario": row["scenario"], "wave": row["wave"], "stage": stage,
                          "base_us": f"{base_us:.6g}", "new_us": f"{new_us:.6g}",
                          "new/base": ratio, "change": change})
    return pd.DataFrame(lines, columns=[*KEY, "stage", "base_us", "new_us", "new/base", "change"])


def aligned(lines):
    """Text columns to the left, numbers to the right."""
    cells = lines.astype(str)
    widths = {c: max(len(c), cells[c].str.len().max()) for c in cells.columns}
    numeric = {"wave", "base_us", "new_us", "new/base"}

    def line(values):
        return " ".join(v.rjust(widths[c]) if c in numeric else v.ljust(widths[c])
                        for c, v in zip(cells.columns, values)).rstrip()
    return "\n".join([line(cells.columns)] + [line(row) for row in cells.itertuples(index=False)])


def count_failures(base, new):
    """Lines for every count that differs between shared rows, and every mismatch stop."""
    shared = base.merge(new, on=KEY, suffixes=(" base", " new"))
    failures = []
    for _, row in shared.iterrows():
        for column in COUNT_COLUMNS:
            if row[f"{column} base"] != row[f"{column} new"]:
                failures.append(f"COUNT DIFFERS: {row['scenario']} wave {row['wave']} {column}: "
                                f"base {row[f'{column} base']}, new {row[f'{column} new']}")
    for name, table in (("base", base), ("new", new)):
        for row in table[table["stop_reason"].str.endswith("_mismatch")].itertuples():
            failures.append(f"COUNT MISMATCH: {name} {row.scenario} wave {row.wave} stopped with "
                            f"{row.stop_reason} (its count disagrees with the known perft count)")
    return failures


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("base", help="results table of the reference run (varnock --out)")
    parser.add_argument("new", help="results table of the run to compare with it")
    parser.add_argument("--threshold", type=float, default=10.0, metavar="PERCENT",
                        help="mark a stage slower when new/base exceeds 1 + PERCENT/100 and faster "
                             "when it is below the inverse (default 10: wall times of the same "
                             "build on an otherwise quiet machine vary by a few percent between "
                             "runs; raise it on a busy one)")
    args = parser.parse_args()
    if args.threshold < 0:
        fail(f"--threshold must be at least 0, got {args.threshold:g}")

    base, new = load_table(args.base), load_table(args.new)
    print(f"base: {args.base} ({len(base)} rows)")
    print(f"new:  {args.new} ({len(new)} rows)")
    print(f"stage times in microseconds per repetition; changes beyond {args.threshold:g}% marked\n")
    lines = stage_lines(base, new, args.threshold / 100)
    print(aligned(lines) if not lines.empty else "no (scenario, wave) in both tables")

    for name, table, other in (("base", base, new), ("new", new, base)):
        only = ~pd.MultiIndex.from_frame(table[KEY]).isin(pd.MultiIndex.from_frame(other[KEY]))
        for row in table[only].itertuples():
            print(f"only in {name}: {row.scenario} wave {row.wave}")
    both = base.merge(new, on=KEY, suffixes=(" base", " new"))
    for row in both[both["stop_reason base"] != both["stop_reason new"]].to_dict("records"):
        print(f"stop differs: {row['scenario']} wave {row['wave']}: "
              f"base {row['stop_reason base']}, new {row['stop_reason new']}")

    failures = count_failures(base, new)
    for line in failures:
        print(line)
    if failures:
        print(f"COUNTS WRONG: {len(failures)} problem(s) above; a different count is a bug, "
              "not a speed change")
        return 1
    print(f"counts agree in all {len(both)} shared rows")
    return 0


if __name__ == "__main__":
    raise SystemExit(main())
