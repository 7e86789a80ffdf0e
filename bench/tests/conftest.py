import os

import pytest

TABLE_VARIABLES = {
    "VARNOCK_TABLE_D5": "a run with --target-depth 5 (one wave per scenario)",
    "VARNOCK_TABLE_D7": "a run with --target-depth 7 (materialising and direct-count waves)",
}


def pytest_configure(config):
    missing = [f"{name}: {what}" for name, what in TABLE_VARIABLES.items()
               if not os.path.isfile(os.environ.get(name, ""))]
    if missing:
        raise pytest.UsageError(
            "these tests run on real varnock tables; set each variable to a table file:\n  "
            + "\n  ".join(missing))
