"""What the tests of varnock-perft's --uci, --epd and --diff share: the
binary under test, Stockfish and python-chess where they are installed."""
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "differential"))

PERFT = os.environ.get("VARNOCK_PERFT")
STOCKFISH = "/usr/games/stockfish" if os.access("/usr/games/stockfish", os.X_OK) else None
NO_STOCKFISH = "needs Stockfish: apt-get install stockfish"
NO_PYTHON_CHESS = "needs python-chess: pip install chess (.ci/run installs it)"

try:
    import chess
    import chess.engine
except ImportError:
    chess = None
# The tree's own chess/ folder imports as an empty namespace package.
if chess is not None and not hasattr(chess, "Board"):
    chess = None

CORNERS = "4k2r/8/7R/8/8/8/r7/R3K3 w Qk - 2 2"
KIWIPETE = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"


def run_perft(*args, stdin="", timeout=300):
    """varnock-perft with `args`; the finished process (text output)."""
    if not PERFT:
        raise RuntimeError("set VARNOCK_PERFT to the varnock-perft binary")
    return subprocess.run([PERFT, *args], input=stdin, capture_output=True, text=True,
                          timeout=timeout)
