"""varnock-perft --epd: counts compared line by line, a differing count
reported with both numbers, lines that do not read refused before anything
is counted, and the shipped suite's counts against Stockfish's."""
import os
import re
import tempfile
import unittest

from workflow_support import HERE, NO_STOCKFISH, STOCKFISH, run_perft

from random_positions import Engine  # noqa: E402 (on the path workflow_support sets)

SUITE = os.path.join(HERE, "..", "epd", "tricky_moves.epd")
START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -"
KIWIPETE = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"
ENDGAME = "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1"
KINGS = "4k3/8/8/8/8/8/8/4K3 w - -"
# Kiwipete's D3 is 97862: the suite below says 97863, and D4 is never reached.
SUITE_WITH_A_WRONG_COUNT = f"""# a comment, then a blank line

{START} ;D1 20 ;D2 400 ;D3 8902
{KIWIPETE} ;D2 2039 ;D1 48 ;D3 97863 ;D4 4085603;
{ENDGAME} ;D1 14 ;D2 191 ;D3 2812
"""


class EpdSuite(unittest.TestCase):
    def suite_file(self, text):
        with tempfile.NamedTemporaryFile("w", suffix=".epd", delete=False) as f:
            f.write(text)
        self.addCleanup(os.unlink, f.name)
        return f.name

    def test_a_differing_count_is_reported_with_both_numbers(self):
        path = self.suite_file(SUITE_WITH_A_WRONG_COUNT)
        done = run_perft("--epd", path, "--memory", "256")
        self.assertEqual(done.returncode, 1, done.stderr)
        lines = done.stdout.splitlines()
        self.assertEqual(lines[:3], [
            f"line 3: ok D1 D2 D3: {START}",
            f"line 4: D3 differs: expected 97863, counted 97862 (D1 D2 ok): {KIWIPETE}",
            f"line 5: ok D1 D2 D3: {ENDGAME}",
        ])
        self.assertRegex(lines[3], r"^positions 3: 2 ok, 1 differ; 9 counts, nodes 112288, "
                                   r"[0-9.]+ s$")
        self.assertEqual(len(lines), 4)

    def test_max_depth_leaves_the_deeper_counts_out(self):
        path = self.suite_file(SUITE_WITH_A_WRONG_COUNT)
        done = run_perft("--epd", path, "--max-depth", "2")
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertIn(f"line 4: ok D1 D2: {KIWIPETE}\n", done.stdout)
        self.assertRegex(done.stdout, r"\npositions 3: 3 ok, 0 differ; 6 counts, nodes 2712, ")
        done = run_perft("--epd", self.suite_file(f"{KINGS} ;D3 5\n"), "--max-depth", "2")
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertTrue(done.stdout.startswith(f"line 1: no depth up to 2: {KINGS}\n"))

    def test_lines_that_do_not_read_are_refused_before_counting(self):
        good = f"{START} ;D1 20\n"
        cases = [
            (f"{good}rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP w KQkq - ;D1 20\n",
             "line 2: FEN placement 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP': expected 8 ranks, "
             "got 7"),
            (f"#\n\n{KINGS} ;D1 5 ;D2 x\n", "line 3: field 'D2 x': expected a count, got 'x'"),
            (f"{KINGS} ;D0 1\n", "line 1: field 'D0 1': expected a depth from 1 to 63, got '0'"),
            (f"{KINGS} ;D64 1\n", "line 1: field 'D64 1': 64 is too large, at most 63"),
            (f"{KINGS} ;D1 5 ;E2 3\n", "line 1: field 'E2 3': expected 'Dn count'"),
            (f"{KINGS} ;D1\n", "line 1: field 'D1': expected 'Dn count'"),
            (f"{KINGS} ;D1 5 ;; D2 25\n", "line 1: field '': expected 'Dn count'"),
            (f"{KINGS} ;D1 5 ;D1 5\n", "line 1: D1 is given twice"),
            (f"{good}{KINGS}\n", "line 2: no ';Dn count' field after the FEN"),
            (f"{KINGS} ;D1 5 ;D2 -1\n", "line 1: field 'D2 -1': expected a count, got '-1'"),
        ]
        for text, message in cases:
            with self.subTest(text=text):
                path = self.suite_file(text)
                done = run_perft("--epd", path)
                self.assertEqual((done.returncode, done.stdout), (1, ""))
                self.assertEqual(done.stderr, f"varnock-perft: {path} {message}\n")
        for text, message in [("", "holds no position"), ("# only\n\n", "holds no position")]:
            path = self.suite_file(text)
            done = run_perft("--epd", path)
            self.assertEqual((done.returncode, done.stderr),
                             (1, f"varnock-perft: {path} {message}\n"))
        done = run_perft("--epd", "/no/such.epd")
        self.assertEqual((done.returncode, done.stderr),
                         (1, "varnock-perft: cannot open /no/such.epd: "
                             "No such file or directory\n"))


@unittest.skipUnless(STOCKFISH, NO_STOCKFISH)
class ShippedSuite(unittest.TestCase):
    def test_counts_to_depth_3_are_stockfish_s(self):
        # The full depths are the suite's own test (epd_suite_test); here
        # its file is checked against Stockfish where that is quick.
        with open(SUITE) as f:
            lines = [line.split(";") for line in f if line.strip() and not line.startswith("#")]
        self.assertGreaterEqual(len(lines), 50)
        with Engine(STOCKFISH) as engine:
            for fen, *fields in lines:
                counts = dict(map(int, re.fullmatch(r"D(\d+) (\d+)", f.strip()).groups())
                              for f in fields)
                for depth in (1, 2, 3):
                    self.assertEqual(counts[depth], engine.perft(fen.strip(), [], depth)[1], fen)


if __name__ == "__main__":
    unittest.main()
