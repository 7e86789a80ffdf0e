"""varnock-perft --uci: raw sessions against Stockfish's answers, bad input
answered with one line while the session goes on, and python-chess driving
it as a UCI engine."""
import re
import subprocess
import unittest

from workflow_support import (CORNERS, KIWIPETE, NO_PYTHON_CHESS, NO_STOCKFISH, PERFT,
                              STOCKFISH, chess, run_perft)

MOVE_LINE = re.compile(r"^([a-h][1-8][a-h][1-8][qrbn]?): (\d+)$")

# (position command, depth): castling, en passant, promotions, a corner
# capture, checkmate.
POSITIONS = [
    ("position startpos", 4),
    ("position startpos moves e2e4 e7e5 g1f3", 3),
    (f"position fen {KIWIPETE}", 3),
    (f"position fen {CORNERS} moves h6a6 a2a1", 3),
    ("position fen 8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1 moves e2e4", 4),
    ("position fen r3k2r/1P6/8/8/8/8/1p6/R3K2R w KQkq - 0 1", 3),
    ("position fen 7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", 1),
]


def stockfish_divides(text):
    """Stockfish's go perft answers in its output: [({move: count}, total)]."""
    found, moves = [], {}
    for line in text.split("\n"):
        match = MOVE_LINE.match(line)
        if match:
            moves[match.group(1)] = int(match.group(2))
        elif line.startswith("Nodes searched: "):
            found.append((moves, int(line.split(": ")[1])))
            moves = {}
    return found


def answer_text(divides):
    """The answers as varnock-perft writes them: Stockfish's lines, sorted."""
    return "".join("".join(f"{move}: {moves[move]}\n" for move in sorted(moves))
                   + f"\nNodes searched: {total}\n\n" for moves, total in divides)


class RawSessions(unittest.TestCase):
    @unittest.skipUnless(STOCKFISH, NO_STOCKFISH)
    def test_divides_match_stockfish(self):
        commands = "".join(f"{position}\ngo perft {depth}\n" for position, depth in POSITIONS)
        ours = run_perft("--uci", "--memory", "256", stdin="uci\nisready\n" + commands + "quit\n")
        self.assertEqual(ours.returncode, 0, ours.stderr)
        theirs = subprocess.run([STOCKFISH], input=commands + "quit\n", capture_output=True,
                                text=True, timeout=300).stdout
        self.assertTrue(ours.stdout.startswith("id name varnock-perft\n"), ours.stdout[:200])
        self.assertIn("\nuciok\nreadyok\n", ours.stdout)
        expected = stockfish_divides(theirs)
        self.assertEqual(len(expected), len(POSITIONS))
        # Nothing but the divides follows readyok.
        self.assertEqual(ours.stdout.split("\nreadyok\n", 1)[1], answer_text(expected))

    def test_bad_input_gets_one_line_and_the_session_goes_on(self):
        # (command, its whole answer)
        session = [
            ("foo bar", "info string unknown command: 'foo bar'"),
            ("", ""),
            ("go depth 3", "info string go: expected 'go perft N', got 'go depth 3'"),
            ("go perft 64", "info string go perft: 64 is too large, at most 63"),
            ("go perft", "info string go: expected 'go perft N', got 'go perft'"),
            ("position sideways", "info string position: expected 'startpos' or 'fen FEN', "
                                  "then 'moves ...', got 'sideways'"),
            ("position fen 8/8/8/8/8/8/8/8 w - - 0 1",
             "info string position: illegal position: white has 0 kings, expected 1"),
            # A refused position leaves none to count.
            ("go perft 1", "info string go perft: no position, the last one was refused"),
            ("position startpos moves e2e4 e2e4",
             "info string position: illegal move in MOVES: 'e2e4'"),
            ("go perft 2", "info string go perft: no position, the last one was refused"),
            ("setoption name Hash value 16",
             "info string setoption: no option 'Hash' (Threads, Memory)"),
            ("setoption name Memory value lots",
             "info string setoption Memory: expected a positive number of MiB, got 'lots'"),
            ("setoption name Memory", "info string setoption: expected 'setoption name NAME "
                                      "value N', got 'setoption name Memory'"),
            ("setoption name memory value 1", ""),
            ("position fen 4k3/8/8/8/8/8/8/4K3 w - - 0 1", ""),
            ("go perft 63", "info string a budget of 1 MiB cannot hold one position's children "
                            "on each of the 60 levels (2 MiB needed)"),
            ("setoption name Memory value 64", ""),
            ("isready", "readyok"),
            ("position fen 7k/8/8/8/8/8/8/K7 w - - 0 1 moves a1b1", ""),
            ("go perft 1", "h8g7: 1\nh8g8: 1\nh8h7: 1\n\nNodes searched: 3\n"),
            ("ucinewgame", ""),
            ("go perft 1", "\n".join(f"{m}: 1" for m in sorted(
                "a2a3 a2a4 b1a3 b1c3 b2b3 b2b4 c2c3 c2c4 d2d3 d2d4 e2e3 e2e4 f2f3 f2f4 g1f3 "
                "g1h3 g2g3 g2g4 h2h3 h2h4".split())) + "\n\nNodes searched: 20\n"),
        ]
        # No quit: the end of input ends the session too.
        done = run_perft("--uci", stdin="".join(command + "\n" for command, _ in session))
        self.assertEqual(done.returncode, 0, done.stderr)
        expected = "".join(answer + "\n" for _, answer in session if answer)
        self.assertEqual(done.stdout, expected)


@unittest.skipUnless(chess, NO_PYTHON_CHESS)
class PythonChessClient(unittest.TestCase):
    def test_handshake_ping_configure_quit(self):
        engine = chess.engine.SimpleEngine.popen_uci([PERFT, "--uci", "--memory", "64"],
                                                     timeout=60)
        try:
            self.assertEqual(engine.id.get("name"), "varnock-perft")
            self.assertEqual(sorted(engine.options), ["Memory", "Threads"])
            self.assertEqual(engine.options["Memory"].default, 64)
            engine.ping()
            engine.configure({"Memory": 32, "Threads": engine.options["Threads"].default})
            engine.ping()
        finally:
            engine.quit()


if __name__ == "__main__":
    unittest.main()
