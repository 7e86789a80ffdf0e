"""The differential runner's parsers, its walk down a divide and its exit
statuses, against fake_perft.py (Stockfish's counts with a planted fault)."""
import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import random_positions  # noqa: E402
import stockfish_diff  # noqa: E402

RUNNER = os.path.join(HERE, "stockfish_diff.py")
FAKE = os.path.join(HERE, "fake_perft.py")
STOCKFISH = next((p for p in ("/usr/games/stockfish",) if os.access(p, os.X_OK)), None)
START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"
CORNERS = "4k2r/8/7R/8/8/8/r7/R3K3 w Qk - 2 2"


class Parsers(unittest.TestCase):
    def test_perftree(self):
        self.assertEqual(stockfish_diff.parse_perftree("a2a3 20\nb1c3 22\n\n42\n"),
                         ({"a2a3": 20, "b1c3": 22}, 42))
        self.assertEqual(stockfish_diff.parse_perftree("\n0\n"), ({}, 0))
        for bad in ["b1c3 22\na2a3 20\n\n42\n",  # not sorted
                    "a2a3 20\na2a3 20\n\n40\n",  # listed twice
                    "a2a3 20\n42\n",  # no empty line
                    "a2a3 20\n\n42",  # cut short
                    "a2a3: 20\n\n20\n",  # Stockfish's format
                    "a2a3 20\n\nnodes 20\n"]:
            with self.subTest(bad=bad), self.assertRaises(ValueError):
                stockfish_diff.parse_perftree(bad)

    def test_stockfish_divide(self):
        lines = ["info string NNUE", "a7a8q: 3", "a7a8n: 1", "", "Nodes searched: 4"]
        self.assertEqual(random_positions.parse_stockfish_divide(lines),
                         ({"a7a8q": 3, "a7a8n": 1}, 4))
        with self.assertRaises(ValueError):
            random_positions.parse_stockfish_divide(["a7a8q: 3", ""])

    def test_classify(self):
        board = random_positions.placement(CORNERS)
        self.assertEqual(random_positions.classify(board, "Qk", "h6h8"),
                         {"capture", "corner capture", "corner rook with right", "near corner"})
        self.assertEqual(random_positions.classify(board, "Qk", "e1c1"),
                         {"castling", "king with rights"})
        board = random_positions.placement("4k3/1P6/8/3pP3/8/8/8/4K3 w - d6 0 2")
        self.assertEqual(random_positions.classify(board, "-", "e5d6"), {"en passant"})
        self.assertEqual(random_positions.classify(board, "-", "b7b8n"),
                         {"promotion", "under-promotion"})


@unittest.skipUnless(STOCKFISH, "needs the Debian package stockfish")
class Runner(unittest.TestCase):
    def run_diff(self, fens, depths, **fake_env):
        with tempfile.NamedTemporaryFile("w", suffix=".fens", delete=False) as f:
            f.write("\n".join(fens) + "\n")
        self.addCleanup(os.unlink, f.name)
        env = dict(os.environ, **fake_env)
        return subprocess.run([sys.executable, RUNNER, "--perft", FAKE, "--fens", f.name,
                               "--depths", depths, "--modes", "merged,tiny"],
                              capture_output=True, text=True, env=env, timeout=300)

    def test_agreement(self):
        done = self.run_diff([START, CORNERS], "1,3")
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        self.assertEqual(done.stdout.splitlines()[-1], "2 passed, 0 failed")

    def test_walk_pins_the_planted_move(self):
        # Black castles queenside without the right: depth 3 agrees, depth
        # 4 is one more along the path, and at its end the fake lists a move
        # Stockfish does not.
        done = self.run_diff([CORNERS], "3,4", FAKE_PERFT_LIE="h6a6 a2a1 a6a1 e8c8")
        self.assertEqual(done.returncode, 1, done.stdout + done.stderr)
        out = done.stdout
        self.assertIn("depth 4, merged: stockfish", out)
        self.assertNotIn("depth 3,", out)
        self.assertIn("[root] depth 4:", out)
        self.assertIn("first differing move h6a6", out)
        self.assertIn("[h6a6 a2a1] depth 2:", out)
        self.assertIn("[h6a6 a2a1 a6a1] depth 1:", out)
        self.assertIn("moves only varnock-perft lists: e8c8", out)
        self.assertIn("moves only stockfish lists: -", out)
        self.assertEqual(out.splitlines()[-1], "0 passed, 1 failed")

    def test_failing_program(self):
        done = self.run_diff([START], "2", FAKE_PERFT_FAIL="1")
        self.assertEqual(done.returncode, 2, done.stdout + done.stderr)
        self.assertIn("status 3", done.stdout)
        self.assertIn("planted failure", done.stdout)
        self.assertEqual(done.stdout.splitlines()[-1], "0 passed, 1 failed")


@unittest.skipUnless(STOCKFISH, "needs the Debian package stockfish")
class Generator(unittest.TestCase):
    def test_seeded_distinct_legal(self):
        with random_positions.Engine(STOCKFISH) as engine:
            first = list(random_positions.generate(engine, 7, 12))
            again = list(random_positions.generate(engine, 7, 12))
            other = list(random_positions.generate(engine, 8, 12))
            # Stockfish reads each back as the same position.
            boards = [engine.boards(fen, [[]])[0] for fen in first]
        self.assertEqual(first, again)
        self.assertNotEqual(first, other)
        self.assertEqual(len({random_positions.fen_key(f) for f in first}), 12)
        self.assertEqual([random_positions.fen_key(b) for b, _ in boards],
                         [random_positions.fen_key(f) for f in first])


if __name__ == "__main__":
    unittest.main()
