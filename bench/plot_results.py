#!/usr/bin/env python3
"""Draws a varnock results table: one line per (scenario, wave), with its total
time and stop, the share of each stage in that time, and each stage's nodes
per second.

Usage: bench/plot_results.py RESULTS.tsv -o PICTURE.png
"""
import argparse
import os

from results_table import STAGES, fail, fail_missing_library, load_table, row_label, stage_rates, stage_times

try:
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt
except ImportError as exc:
    fail_missing_library(exc)

STAGE_COLORS = {"emission": "#4c78a8", "reply count": "#f58518", "advance": "#54a24b",
                "direct count": "#b279a2"}
STAGE_MARKERS = {"emission": "o", "reply count": "s", "advance": "^", "direct count": "D"}
# What each stage's nodes per second counts.
STAGE_LEGEND = {"emission": "emission (descriptors)", "reply count": "reply count (replies)",
                "advance": "advance (rows materialised)", "direct count": "direct count (leaves)"}
STOP_TAGS = {
    "materialized_continue": "continues",
    "target_depth_reached_count_only": "target, descriptor count",
    "target_depth_direct_count": "target, direct count",
    "descriptor_capacity_gate": "descriptor gate",
    "frontier_capacity_gate": "frontier gate",
}


def format_us(us):
    for unit, scale in (("s", 1e6), ("ms", 1e3)):
        if us >= scale:
            return f"{us / scale:.3g} {unit}"
    return f"{us:.3g} \u00b5s"


def draw(table, title):
    times = stage_times(table)
    totals = times.sum(axis=1)
    rates = stage_rates(table)
    rows = range(len(table))
    labels = [row_label(row) for row in table.itertuples()]

    fig, (total_ax, share_ax, rate_ax) = plt.subplots(
        1, 3, sharey=True, figsize=(15, 1.4 + 0.3 * len(table)), layout="constrained",
        width_ratios=[1.2, 0.8, 1.2])
    fig.suptitle(title, fontsize=12)

    # Shade alternate scenarios so that the waves of one scenario read as a group.
    first_rows = table.index[table["scenario"] != table["scenario"].shift()].tolist() + [len(table)]
    for ax in (total_ax, share_ax, rate_ax):
        for start, end in list(zip(first_rows, first_rows[1:]))[::2]:
            ax.axhspan(start - 0.5, end - 0.5, color="0.93", zorder=0)
        ax.grid(axis="x", color="0.8", linewidth=0.6)
        ax.set_axisbelow(True)

    total_ax.barh(rows, totals.where(totals > 0), color="0.55")
    if (totals > 0).any():  # a table of mismatches only has no time to draw
        total_ax.set_xscale("log")
        total_ax.set_xlim(totals[totals > 0].min() / 3, totals.max() * 200)  # room for the text
    for y, (total, stop) in enumerate(zip(totals, table["stop_reason"])):
        tag = STOP_TAGS.get(stop, "COUNT MISMATCH")
        text = f"{format_us(total)}, {tag}" if total > 0 else f"not timed, {tag}"
        total_ax.text(total if total > 0 else total_ax.get_xlim()[0], y, " " + text,
                      va="center", fontsize=8, color="black" if stop in STOP_TAGS else "red")
    total_ax.set_xlabel("wave time (\u00b5s per repetition, log)")
    total_ax.set_yticks(list(rows), labels, fontsize=9)
    total_ax.set_ylim(len(table) - 0.5, -0.5)

    left = 0.0
    for stage, _, _ in STAGES:
        share = (times[stage] / totals.where(totals > 0) * 100).fillna(0)
        share_ax.barh(rows, share, left=left, color=STAGE_COLORS[stage])
        left = left + share
    share_ax.set_xlim(0, 100)
    share_ax.set_xlabel("share of wave time by stage (%)")

    for stage, _, _ in STAGES:
        rate_ax.scatter(rates[stage], rows, color=STAGE_COLORS[stage], marker=STAGE_MARKERS[stage],
                        s=36, label=STAGE_LEGEND[stage], zorder=3)
    if rates.notna().any(axis=None):
        rate_ax.set_xscale("log")
    rate_ax.set_xlabel("nodes per second by stage (log)")
    fig.legend(*rate_ax.get_legend_handles_labels(), loc="outside lower center",
               ncol=len(STAGES), frameon=False, fontsize=10)
    return fig


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("table", help="results table written by varnock --out")
    parser.add_argument("-o", "--output", required=True,
                        help="picture to write; its extension picks the format (.png, .svg, .pdf)")
    args = parser.parse_args()

    table = load_table(args.table)
    if table.empty:
        fail(f"{args.table}: no rows to draw")
    depths = ", ".join(str(d) for d in sorted(table["target_depth"].unique()))
    scenarios = table["scenario"].nunique()
    fig = draw(table, f"{os.path.basename(args.table)}: target depth {depths}, "
                      f"{scenarios} scenario{'s' if scenarios > 1 else ''}")
    try:
        os.makedirs(os.path.dirname(args.output) or ".", exist_ok=True)
        fig.savefig(args.output, dpi=90)
    except (OSError, ValueError) as exc:
        fail(f"cannot write {args.output}: {exc}")


if __name__ == "__main__":
    main()
