"""Reading the table that `varnock --out` writes, for plot_results.py and
compare_results.py: the header check, the count columns and the stages a
wave's time is spent in."""
import os
import sys

REQUIREMENTS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "requirements.txt")


def fail(message):
    """One line on standard error and exit status 2 (1 is compare's count verdict)."""
    print(f"{os.path.basename(sys.argv[0])}: {message}", file=sys.stderr)
    sys.exit(2)


def fail_missing_library(exc):
    fail(f"the Python package '{exc.name}' is missing; install it with: "
         f"python3 -m pip install -r {REQUIREMENTS}")


try:
    import pandas as pd
except ImportError as exc:
    fail_missing_library(exc)

COLUMNS = (
    "scenario wave from_depth to_depth input_rows next_even_rows next_odd_rows terminal_even "
    "terminal_odd desc_emit_us desc_count_us advance_us materialized stop_reason desc_bytes "
    "next_frontier_bytes pool_mib projected_bf actual_bf target_depth move_ms candidate_id "
    "root_move prune_policy").split()
TEXT_COLUMNS = ("scenario", "stop_reason", "root_move", "prune_policy")
# What the run counted; the other columns are derived from these or are timings and settings.
COUNT_COLUMNS = ("input_rows", "next_even_rows", "next_odd_rows", "terminal_even", "terminal_odd")
KEY = ["scenario", "wave"]

DIRECT_STOPS = ("target_depth_direct_count", "target_depth_direct_mismatch")
STOP_REASONS = (
    "materialized_continue", "target_depth_reached_count_only", "target_depth_count_mismatch",
    *DIRECT_STOPS, "descriptor_capacity_gate", "frontier_capacity_gate", "materialized_mismatch",
    "d3_mismatch")

# (stage, time column, column of the nodes that stage processes). desc_count_us
# holds the reply count of a descriptor wave, or the direct two-ply count when
# the wave stops with a direct count.
STAGES = (
    ("emission", "desc_emit_us", "next_even_rows"),
    ("reply count", "desc_count_us", "next_odd_rows"),
    ("advance", "advance_us", "next_odd_rows"),
    ("direct count", "desc_count_us", "next_odd_rows"),
)


def load_table(path):
    """The table at path with numeric columns as numbers; any problem ends the program."""
    try:
        table = pd.read_csv(path, sep="\t", dtype=str, keep_default_na=False)
    except FileNotFoundError:
        fail(f"{path}: no such file")
    except pd.errors.EmptyDataError:
        fail(f"{path}: empty file, not a varnock results table")
    except OSError as exc:
        fail(f"{path}: cannot read: {exc.strerror}")
    except (pd.errors.ParserError, UnicodeDecodeError) as exc:
        fail(f"{path}: not a varnock results table: {str(exc).strip().splitlines()[-1]}")
    header = list(table.columns)
    if header != COLUMNS:
        wrong = next((i for i, (got, want) in enumerate(zip(header, COLUMNS)) if got != want), None)
        detail = (f"column {wrong + 1} is '{header[wrong]}', expected '{COLUMNS[wrong]}'"
                  if wrong is not None else f"{len(header)} columns, expected {len(COLUMNS)}")
        fail(f"{path}: not a varnock results table: header has {detail}")
    # Missing trailing fields read as empty strings, as empty fields do; varnock writes neither.
    empty = table == ""
    if empty.any(axis=None):
        row = empty.any(axis=1).idxmax()
        fail(f"{path}: line {row + 2}: no value for {empty.loc[row].idxmax()} "
             f"(fewer than {len(COLUMNS)} fields, or an empty one)")
    for column in COLUMNS:
        if column in TEXT_COLUMNS:
            continue
        values = pd.to_numeric(table[column], errors="coerce")
        if values.isna().any():
            row = values.isna().idxmax()
            fail(f"{path}: line {row + 2}: {column} is not a number: '{table.at[row, column]}'")
        table[column] = values
    unknown = ~table["stop_reason"].isin(STOP_REASONS)
    if unknown.any():
        row = unknown.idxmax()
        fail(f"{path}: line {row + 2}: unknown stop_reason '{table.at[row, 'stop_reason']}'")
    duplicated = table.duplicated(KEY)
    if duplicated.any():
        row = duplicated.idxmax()
        fail(f"{path}: line {row + 2}: {table.at[row, 'scenario']} wave {table.at[row, 'wave']} "
             "appears twice")
    return table


def stage_times(table):
    """Microseconds of each stage per row (columns in STAGES order); 0 where it did not run."""
    direct = table["stop_reason"].isin(DIRECT_STOPS)
    times = pd.DataFrame({stage: table[column].astype(float) for stage, column, _ in STAGES})
    times.loc[direct, "reply count"] = 0.0
    times.loc[~direct, "direct count"] = 0.0
    return times


def stage_rates(table):
    """Nodes per second of each stage per row; NaN where the stage did not run."""
    times = stage_times(table)
    nodes = pd.DataFrame({stage: table[column].astype(float) for stage, _, column in STAGES})
    return (nodes / times * 1e6).where(times > 0)


def row_label(row):
    return f"{row.scenario} w{row.wave} {row.from_depth}\u2192{row.to_depth}"
