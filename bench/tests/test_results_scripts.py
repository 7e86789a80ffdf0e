"""plot_results.py and compare_results.py on real varnock tables (paths in
VARNOCK_TABLE_D5 and VARNOCK_TABLE_D7), and on copies of them with one thing
changed; the Stockfish comparison's reading of the corpus."""
import importlib.util
import os
import subprocess
import sys

import matplotlib.image
import numpy as np
import pytest

BENCH = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PLOT = os.path.join(BENCH, "plot_results.py")
COMPARE = os.path.join(BENCH, "compare_results.py")
TABLES = {"d5": os.environ["VARNOCK_TABLE_D5"], "d7": os.environ["VARNOCK_TABLE_D7"]}
COUNT_COLUMNS = ["input_rows", "next_even_rows", "next_odd_rows", "terminal_even", "terminal_odd"]
STAGE_COLORS = {"emission": "#4c78a8", "reply count": "#f58518", "advance": "#54a24b",
                "direct count": "#b279a2"}


def run(script, *args, env=None):
    return subprocess.run([sys.executable, script, *map(str, args)], capture_output=True,
                          text=True, env=env)


def read_rows(path):
    """Header and rows as lists of strings, as the file has them."""
    with open(path) as f:
        lines = f.read().splitlines()
    return lines[0].split("\t"), [line.split("\t") for line in lines[1:]]


def write_rows(path, header, rows):
    with open(path, "w") as f:
        f.write("\n".join("\t".join(fields) for fields in [header] + rows) + "\n")
    return path


def as_dicts(path):
    header, rows = read_rows(path)
    return [dict(zip(header, fields)) for fields in rows]


def edited(path, out, row, column, change):
    """A copy of the table at path with change applied to one field."""
    header, rows = read_rows(path)
    rows[row][header.index(column)] = change(rows[row][header.index(column)])
    return write_rows(out, header, rows)


def stage_times(row):
    """Microseconds of each stage in one row, worked out from the raw columns."""
    direct = "direct" in row["stop_reason"]
    count = float(row["desc_count_us"])
    return {"emission": float(row["desc_emit_us"]), "reply count": 0.0 if direct else count,
            "advance": float(row["advance_us"]), "direct count": count if direct else 0.0}


@pytest.mark.parametrize("name", TABLES)
def test_plot_draws_every_row_and_the_stages_that_ran(name, tmp_path):
    picture = tmp_path / "sub" / "run.png"  # the missing directory is created
    result = run(PLOT, TABLES[name], "-o", picture)
    assert result.returncode == 0, result.stderr
    assert result.stdout == result.stderr == ""
    assert picture.stat().st_size > 20_000

    rows = as_dicts(TABLES[name])
    pixels = matplotlib.image.imread(picture)[:, :, :3]
    assert pixels.shape[1] >= 1200
    assert pixels.shape[0] >= 25 * len(rows)  # room to read every row's label

    # A stage that never ran appears only in the legend; one that takes a fifth
    # of some wave's time has a bar of its colour.
    times = [stage_times(row) for row in rows]
    for stage, color in STAGE_COLORS.items():
        rgb = np.array([int(color[i:i + 2], 16) for i in (1, 3, 5)]) / 255
        painted = int((np.abs(pixels - rgb).max(axis=2) < 0.01).sum())
        shares = [t[stage] / sum(t.values()) for t in times if sum(t.values()) > 0]
        if max(shares) == 0:
            assert painted < 300, stage
        elif max(shares) >= 0.2:
            assert painted > 1000, stage


def test_plot_labels_rows_by_scenario_and_wave():
    sys.path.insert(0, BENCH)
    try:
        import plot_results
        from results_table import load_table
    finally:
        sys.path.remove(BENCH)
    fig = plot_results.draw(load_table(TABLES["d7"]), "title")
    labels = [label.get_text() for label in fig.axes[0].get_yticklabels()]
    assert labels == [f"{r['scenario']} w{r['wave']} {r['from_depth']}\u2192{r['to_depth']}"
                      for r in as_dicts(TABLES["d7"])]


def stage_lines(output):
    """{(scenario, wave, stage): (base_us, new_us, ratio, mark)} from compare's table."""
    lines = {}
    for line in output.splitlines():
        fields = line.split()
        if len(fields) >= 6 and fields[1].isdigit():
            stage_words = 2 if fields[3] == "count" else 1
            scenario, wave, stage = fields[0], int(fields[1]), " ".join(fields[2:2 + stage_words])
            rest = fields[2 + stage_words:]
            lines[(scenario, wave, stage)] = (float(rest[0]), float(rest[1]), rest[2],
                                              " ".join(rest[3:]))
    return lines


@pytest.mark.parametrize("name", TABLES)
def test_compare_with_slower_copy_lists_every_stage_and_ratio(name, tmp_path):
    # The first row's count stage twice as slow; everything else as it was.
    new = edited(TABLES[name], tmp_path / "new.tsv", 0, "desc_count_us",
                 lambda us: f"{float(us) * 2:g}")
    result = run(COMPARE, TABLES[name], new)
    assert result.returncode == 0, result.stdout + result.stderr
    rows = as_dicts(TABLES[name])
    expected = {(row["scenario"], int(row["wave"]), stage): us
                for row in rows for stage, us in stage_times(row).items() if us > 0}
    lines = stage_lines(result.stdout)
    assert set(lines) == set(expected)
    first = rows[0]
    for key, (base_us, new_us, ratio, mark) in lines.items():
        assert base_us == pytest.approx(expected[key], rel=1e-5)
        if key[:2] == (first["scenario"], int(first["wave"])) and "count" in key[2]:
            assert (ratio, mark) == ("2.000", "slower")
        else:
            assert (new_us, ratio, mark) == (base_us, "1.000", "")
    for absent in ("only in", "stop differs", "COUNT"):
        assert absent not in result.stdout
    assert result.stdout.rstrip().endswith(f"counts agree in all {len(rows)} shared rows")


@pytest.mark.parametrize("factor, options, mark", [
    (2.0, [], "slower"),
    (0.5, [], "faster"),
    (1.05, [], ""),
    (0.96, [], ""),
    (1.05, ["--threshold", "3"], "slower"),
    (0.96, ["--threshold", "3"], "faster"),
    (1.5, ["--threshold", "60"], ""),
])
def test_compare_marks_changes_beyond_the_threshold(factor, options, mark, tmp_path):
    new = edited(TABLES["d5"], tmp_path / "new.tsv", 0, "desc_emit_us",
                 lambda us: f"{float(us) * factor:g}")
    result = run(COMPARE, TABLES["d5"], new, *options)
    assert result.returncode == 0, result.stdout + result.stderr
    first = as_dicts(TABLES["d5"])[0]
    _, _, ratio, got = stage_lines(result.stdout)[(first["scenario"], int(first["wave"]), "emission")]
    assert float(ratio) == pytest.approx(factor, abs=1e-3)
    assert got == mark


def test_compare_lists_rows_in_one_table_only():
    result = run(COMPARE, TABLES["d5"], TABLES["d7"])
    assert result.returncode == 0, result.stdout + result.stderr
    keys = {name: [(r["scenario"], r["wave"]) for r in as_dicts(path)] for name, path in TABLES.items()}
    listed = [line for line in result.stdout.splitlines() if line.startswith("only in ")]
    assert listed == ([f"only in base: {s} wave {w}" for s, w in keys["d5"] if (s, w) not in keys["d7"]]
                      + [f"only in new: {s} wave {w}" for s, w in keys["d7"] if (s, w) not in keys["d5"]])
    assert listed  # a depth-7 run has second waves
    shared = {(s, int(w)) for s, w in keys["d5"] if (s, w) in keys["d7"]}
    assert {key[:2] for key in stage_lines(result.stdout)} == shared
    # Wave 1 ends a depth-5 run but continues, or meets a gate, in a depth-7 one.
    stops = {name: {(r["scenario"], r["wave"]): r["stop_reason"] for r in as_dicts(path)}
             for name, path in TABLES.items()}
    assert [line for line in result.stdout.splitlines() if line.startswith("stop differs")] == [
        f"stop differs: {s} wave {w}: base {stops['d5'][s, w]}, new {stops['d7'][s, w]}"
        for s, w in keys["d5"] if (s, w) in keys["d7"]]


@pytest.mark.parametrize("column", COUNT_COLUMNS)
def test_compare_fails_loudly_when_a_count_differs(column, tmp_path):
    row = len(as_dicts(TABLES["d7"])) - 1
    new = edited(TABLES["d7"], tmp_path / "new.tsv", row, column, lambda n: str(int(n) + 1))
    result = run(COMPARE, TABLES["d7"], new)
    assert result.returncode == 1
    last = as_dicts(TABLES["d7"])[row]
    count = int(last[column])
    assert (f"COUNT DIFFERS: {last['scenario']} wave {last['wave']} {column}: "
            f"base {count}, new {count + 1}") in result.stdout.splitlines()
    assert "COUNTS WRONG" in result.stdout.splitlines()[-1]


def test_compare_fails_when_a_row_stopped_on_a_mismatch(tmp_path):
    new = edited(TABLES["d7"], tmp_path / "new.tsv", 0, "stop_reason",
                 lambda _: "materialized_mismatch")
    result = run(COMPARE, TABLES["d7"], new)
    assert result.returncode == 1
    first = as_dicts(TABLES["d7"])[0]
    assert (f"COUNT MISMATCH: new {first['scenario']} wave {first['wave']} stopped with "
            "materialized_mismatch") in result.stdout


def broken_tables(tmp_path):
    """(name, path, what the message says) for files that are not usable tables."""
    header, rows = read_rows(TABLES["d5"])
    readme = os.path.join(os.path.dirname(BENCH), "README.md")
    (tmp_path / "empty.tsv").write_text("")
    renamed = ["stage" if c == "scenario" else c for c in header]
    cases = [
        ("missing", tmp_path / "absent.tsv", "no such file"),
        ("directory", tmp_path, "cannot read"),
        ("empty", tmp_path / "empty.tsv", "empty file, not a varnock results table"),
        ("README", readme, "not a varnock results table: header"),
        ("picture", os.path.join(BENCH, "results_d7.png"), "not a varnock results table"),
        ("renamed column", write_rows(tmp_path / "renamed.tsv", renamed, rows),
         "column 1 is 'stage', expected 'scenario'"),
        ("one column less", write_rows(tmp_path / "less.tsv", header[:-1], [r[:-1] for r in rows]),
         "header has 23 columns, expected 24"),
        ("row too long", write_rows(tmp_path / "long.tsv", header, rows + [rows[0] + ["x"]]),
         "not a varnock results table"),
        ("row too short", write_rows(tmp_path / "short.tsv", header, rows + [rows[0][:10]]),
         f"line {len(rows) + 2}: no value for desc_count_us"),
        ("not a number", edited(TABLES["d5"], tmp_path / "nan.tsv", 0, "advance_us", lambda _: "fast"),
         "line 2: advance_us is not a number: 'fast'"),
        ("unknown stop", edited(TABLES["d5"], tmp_path / "stop.tsv", 0, "stop_reason", lambda _: "done"),
         "line 2: unknown stop_reason 'done'"),
        ("row twice", write_rows(tmp_path / "twice.tsv", header, rows + [rows[0]]),
         f"line {len(rows) + 2}: {rows[0][0]} wave {rows[0][1]} appears twice"),
    ]
    return cases


@pytest.mark.parametrize("script", ["plot", "compare"])
def test_unusable_table_gives_one_line_and_status_2(script, tmp_path):
    for name, path, message in broken_tables(tmp_path):
        args = [path, "-o", tmp_path / "out.png"] if script == "plot" else [TABLES["d5"], path]
        result = run(PLOT if script == "plot" else COMPARE, *args)
        assert result.returncode == 2, name
        assert result.stdout == "", name
        assert len(result.stderr.splitlines()) == 1, (name, result.stderr)
        assert result.stderr.startswith(f"{script}_results.py: {path}: "), (name, result.stderr)
        assert message in result.stderr, (name, result.stderr)
    assert not (tmp_path / "out.png").exists()


@pytest.mark.parametrize("script, args, message", [
    ("plot", ["{header_only}", "-o", "{tmp}/out.png"], "{header_only}: no rows to draw"),
    ("plot", ["{d5}", "-o", "{tmp}/out.tsv"], "cannot write {tmp}/out.tsv: Format 'tsv' is not supported"),
    ("compare", ["{d5}", "{d5}", "--threshold", "-5"], "--threshold must be at least 0, got -5"),
])
def test_unusable_options_give_one_line_and_status_2(script, args, message, tmp_path):
    header, _ = read_rows(TABLES["d5"])
    values = {"tmp": tmp_path, "d5": TABLES["d5"],
              "header_only": write_rows(tmp_path / "header.tsv", header, [])}
    result = run(PLOT if script == "plot" else COMPARE, *[a.format(**values) for a in args])
    assert result.returncode == 2
    assert len(result.stderr.splitlines()) == 1, result.stderr
    assert result.stderr.startswith(f"{script}_results.py: {message.format(**values)}"), result.stderr


@pytest.mark.parametrize("script, package", [
    ("plot", "pandas"), ("plot", "matplotlib"), ("compare", "pandas")])
def test_missing_library_says_what_to_install(script, package, tmp_path):
    # A package of that name that fails to import, first on the path.
    (tmp_path / package).mkdir()
    (tmp_path / package / "__init__.py").write_text(
        f"raise ModuleNotFoundError('No module named {package}', name='{package}')\n")
    env = dict(os.environ, PYTHONPATH=str(tmp_path))
    args = [TABLES["d5"], "-o", tmp_path / "out.png"] if script == "plot" else [TABLES["d5"]] * 2
    result = run(PLOT if script == "plot" else COMPARE, *args, env=env)
    assert result.returncode == 2
    assert result.stderr == (f"{script}_results.py: the Python package '{package}' is missing; "
                             f"install it with: python3 -m pip install -r "
                             f"{os.path.join(BENCH, 'requirements.txt')}\n")


# compare_stockfish_conveyor.py takes each scenario's FEN from the corpus
# source: it must find every scenario a real table has, in the table's order.
def test_stockfish_comparison_finds_every_scenario_of_the_corpus():
    spec = importlib.util.spec_from_file_location(
        "compare_stockfish_conveyor", os.path.join(BENCH, "compare_stockfish_conveyor.py"))
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    header, rows = read_rows(TABLES["d5"])
    scenarios = list(dict.fromkeys(row[header.index("scenario")] for row in rows))
    corpus = module.corpus()
    assert [scenario for scenario, _ in corpus] == scenarios
    assert dict(corpus)["cpw_start"].startswith("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq")
