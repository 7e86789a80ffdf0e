"""varnock-perft --diff: engines with a planted bug pinned to the position
and the move, an engine that agrees (Stockfish), and engines that crash,
fail, print garbage or hang."""
import os
import shutil
import sys
import tempfile
import unittest

from workflow_support import (CORNERS, HERE, KIWIPETE, NO_PYTHON_CHESS, NO_STOCKFISH, STOCKFISH,
                              chess, run_perft)

ENGINE = os.path.join(HERE, "perftree_engine.py")


def engine(mode):
    """The --diff command of perftree_engine.py in `mode`."""
    return f"{sys.executable} {ENGINE} {mode}"


class PlantedBugs(unittest.TestCase):
    # (what the engine gets wrong, --diff arguments, the whole report)
    CASES = [
        ("drops black's king-side right", [engine("castling=Q"), "4", CORNERS], """\
depth 4, moves -: varnock-perft 240632, engine 227981; first differing move a1a2: varnock-perft 3920, engine 3527
depth 3, moves a1a2: varnock-perft 3920, engine 3527; the move lists differ
path: a1a2
fen: 4k2r/8/7R/8/8/8/R7/4K3 b k - 0 2
engine misses: e8g8
engine adds: -
"""),
        # The knight must leave b8 before black can castle queen-side: three
        # plies down.
        ("drops black's queen-side right", [engine("castling=KQk"), "4",
                                            "rn2k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1"], """\
depth 4, moves -: varnock-perft 316511, engine 314997; first differing move a1a2: varnock-perft 14555, engine 14482
depth 3, moves a1a2: varnock-perft 14555, engine 14482; first differing move b8a6: varnock-perft 564, engine 541
depth 2, moves a1a2 b8a6: varnock-perft 564, engine 541; first differing move a2a1: varnock-perft 24, engine 23
depth 1, moves a1a2 b8a6 a2a1: varnock-perft 24, engine 23; the move lists differ
path: a1a2 b8a6 a2a1
fen: r3k2r/8/n7/8/8/8/8/R3K2R b Kkq - 3 2
engine misses: e8c8
engine adds: -
"""),
        ("grants white's queen-side right", [engine("castling=KQkq"), "2",
                                             "r3k2r/8/8/8/8/8/8/R3K2R w Kkq - 0 1"], """\
depth 2, moves -: varnock-perft 545, engine 568; the move lists differ
path: -
fen: r3k2r/8/8/8/8/8/8/R3K2R w Kkq - 0 1
engine misses: -
engine adds: e1c1
"""),
        # MOVES are played first, and given to the engine as they were.
        ("drops white's king-side right, after moves",
         [engine("castling=Qkq"), "2", "startpos", "e2e4 e7e5 g1f3 b8c6 f1c4 g8f6"], """\
depth 2, moves e2e4 e7e5 g1f3 b8c6 f1c4 g8f6: varnock-perft 930, engine 901; the move lists differ
path: e2e4 e7e5 g1f3 b8c6 f1c4 g8f6
fen: r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4
engine misses: e1g1
engine adds: -
"""),
    ]

    def test_pins_the_position_and_the_move(self):
        for name, args, report in self.CASES:
            with self.subTest(name):
                done = run_perft("--diff", *args)
                self.assertEqual((done.returncode, done.stderr), (1, ""))
                self.assertEqual(done.stdout, report)

    @unittest.skipUnless(chess, NO_PYTHON_CHESS)
    def test_python_chess_agrees_on_the_pinned_position(self):
        for name, args, report in self.CASES:
            with self.subTest(name):
                fields = dict(line.split(": ", 1) for line in report.splitlines()[-4:])
                fen = args[2] if args[2] != "startpos" else chess.STARTING_FEN
                board = chess.Board(fen)
                for move in fields["path"].split():
                    if move != "-":
                        board.push_uci(move)
                self.assertEqual(board.fen(en_passant="fen"), fields["fen"])
                for key, legal in (("engine misses", True), ("engine adds", False)):
                    for move in fields[key].split():
                        if move != "-":
                            self.assertEqual(board.is_legal(chess.Move.from_uci(move)), legal,
                                             move)

    def test_command_words_are_split_as_a_shell_would(self):
        # The engine's path holds a blank: quoted, it stays one word.
        folder = tempfile.mkdtemp(prefix="perftree engine ")
        self.addCleanup(shutil.rmtree, folder)
        link = os.path.join(folder, "my engine.py")
        os.symlink(ENGINE, link)
        command = f"'{sys.executable}' \"{link}\" castling=Q"
        done = run_perft("--diff", command, "4", CORNERS)
        self.assertEqual(done.returncode, 1, done.stderr)
        self.assertIn("\nengine misses: e8g8\n", done.stdout)


@unittest.skipUnless(STOCKFISH, NO_STOCKFISH)
class Agreement(unittest.TestCase):
    def test_stockfish_agrees(self):
        done = run_perft("--diff", engine("stockfish"), "3", KIWIPETE)
        self.assertEqual((done.returncode, done.stderr), (0, ""))
        self.assertEqual(done.stdout,
                         "depth 3, moves -: varnock-perft 97862, engine 97862; the divides agree\n")


class EngineFailures(unittest.TestCase):
    def test_failures_exit_2_with_the_reason(self):
        start = "'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1'"
        call = f"{sys.executable} {ENGINE}"
        cases = [
            (["crash"],
             f"engine: {call} crash 2 {start}: killed by signal 11 (Segmentation fault)"),
            (["fail"], f"engine: {call} fail 2 {start}: exit status 3"),
            (["garbage"], f"engine: {call} garbage 2 {start}: output does not read: "
                          "line 2 'not a move line': expected '<move> <count>' or an empty line"),
            (["hang", "--timeout", "1"], f"engine: {call} hang 2 {start}: no answer within 1 s, "
                                         "stopped"),
        ]
        for (mode, *options), message in cases:
            with self.subTest(mode):
                done = run_perft("--diff", engine(mode), *options, "2", "startpos", timeout=120)
                self.assertEqual(done.returncode, 2, done.stderr)
                self.assertEqual(done.stdout, "")
                self.assertEqual(done.stderr.splitlines()[-1], "varnock-perft: " + message)
        for command, message in [
                ("/no/such/engine",
                 "engine: cannot run /no/such/engine: No such file or directory"),
                ("'unclosed", "--diff: unclosed ' in the command")]:
            done = run_perft("--diff", command, "2", "startpos")
            self.assertEqual((done.returncode, done.stdout, done.stderr),
                             (2, "", f"varnock-perft: {message}\n"))
        # A bad position is a failure of the diff too, not a difference.
        done = run_perft("--diff", engine("stockfish"), "2", "startpos", "e2e5")
        self.assertEqual((done.returncode, done.stderr),
                         (2, "varnock-perft: illegal move in MOVES: 'e2e5'\n"))


if __name__ == "__main__":
    unittest.main()
