#!/usr/bin/env python3
"""Random legal chess positions for differential perft runs.

Seeded random walks from a few starting positions, played through one
Stockfish process over UCI: Stockfish lists the legal moves (`go perft 2`,
which also gives each move's number of replies) and the position after a
move (`d`: its FEN and checkers). The walk prefers the moves a move
generator gets wrong (captures on rook corners, castling, en passant,
promotions, checks) and keeps positions that hold them.

Usage: random_positions.py --seed N --count K [--stockfish PATH]
Prints one FEN per line. The same seed gives the same FENs with the same
Stockfish.
"""
import argparse
import random
import re
import shutil
import subprocess
import sys

START_FENS = [
    # (FEN, weight): the sparse castling and promotion positions reach small
    # trees at once and are the ones richest in corner captures.
    ("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 2),
    ("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 3),
    ("8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 2),
    ("r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 2),
    ("rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", 2),
    ("r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10", 2),
    ("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", 4),
    ("4k2r/8/7R/8/8/8/r7/R3K3 w Qk - 2 2", 4),
    ("r3k2r/1P6/8/8/8/8/1p6/R3K2R w KQkq - 0 1", 4),
    # Rooks of both sides aimed at the other's corners.
    ("r3k2r/7R/8/8/8/8/r7/R3K2R b KQkq - 0 1", 3),
    ("1r2k2r/8/8/1R6/6b1/8/8/R3K2R w KQk - 0 1", 3),
    # Pawns beside each other for en passant, kings and rooks still home.
    ("r3k2r/ppp3pp/8/3pP3/2Pp4/8/PP3PPP/R3K2R w KQkq d6 0 1", 3),
    ("4k3/1p4p1/8/2P2P2/2p2p2/8/1P4P1/4K3 w - - 0 1", 2),
    # Pawns one step from promoting onto a rook corner.
    ("r3k1nr/1P4P1/8/8/8/8/1p4p1/R1N1K2R w KQkq - 0 1", 3),
    # Queens behind knights on the kings' diagonals: knight moves give double check.
    ("r3k2r/3N4/8/q7/Q7/8/3n4/R3K2R w KQkq - 0 1", 3),
]

# The bound on a kept position's depth-5 count, as estimated from its counts
# d1..d4 at depths 1 to 4: branching alternates with the side to move, so
# d5 ~ d3 * (d3 / d1) and, closer, d5 ~ d4 * (d3 / d2). The first (within
# 0.7x..1.8x of the count on 171 sampled positions) settles positions far
# below the bound; the rest take the second (0.9x..1.25x), so depth-5 counts
# stay near 20 million at most and depth 6 within a campaign's reach.
MAX_DEPTH5_ESTIMATE = 20_000_000

MOVE_LINE = re.compile(r"^([a-h][1-8][a-h][1-8][qrbn]?): (\d+)$")
CORNERS = {"a1": "Q", "h1": "K", "a8": "q", "h8": "k"}  # corner: castling right it holds


def find_stockfish(path=None):
    for candidate in (path, "/usr/games/stockfish", shutil.which("stockfish")):
        if candidate and shutil.which(candidate):
            return candidate
    sys.exit("stockfish not found: install the Debian package stockfish or pass --stockfish")


class EngineError(RuntimeError):
    pass


class Engine:
    """One Stockfish process spoken to over UCI, one request at a time."""

    def __init__(self, path=None):
        self.path = find_stockfish(path)
        self.proc = subprocess.Popen([self.path], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.DEVNULL, text=True, bufsize=1)
        self._send("uci")
        self._read_until(lambda line: line == "uciok")
        self._send("isready")
        self._read_until(lambda line: line == "readyok")

    def close(self):
        if self.proc.poll() is None:
            try:
                self._send("quit")
                self.proc.wait(timeout=10)
            except (OSError, subprocess.TimeoutExpired, EngineError):
                self.proc.kill()
                self.proc.wait()
        for pipe in (self.proc.stdin, self.proc.stdout):
            try:
                pipe.close()
            except OSError:
                pass

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def _send(self, text):
        try:
            self.proc.stdin.write(text + "\n")
            self.proc.stdin.flush()
        except OSError as e:
            raise EngineError(f"stockfish stopped ({e}), status {self.proc.poll()}")

    def _read_until(self, last):
        lines = []
        while True:
            line = self.proc.stdout.readline()
            if not line:
                raise EngineError(f"stockfish stopped, status {self.proc.wait()}")
            line = line.rstrip("\n")
            lines.append(line)
            if last(line):
                return lines

    @staticmethod
    def _position(fen, moves):
        return f"position fen {fen}" + (" moves " + " ".join(moves) if moves else "")

    def perft(self, fen, moves, depth):
        """Stockfish's divide: ({uci move: count}, total)."""
        # `go perft` prints from the search thread: the next command waits
        # for its last line.
        self._send(self._position(fen, moves))
        self._send(f"go perft {depth}")
        lines = self._read_until(lambda line: line.startswith("Nodes searched:"))
        return parse_stockfish_divide(lines)

    def boards(self, fen, move_lists):
        """(FEN, checker squares) after each list of moves, in one round trip."""
        for moves in move_lists:
            self._send(self._position(fen, moves))
            self._send("d")
        results = []
        for _ in move_lists:
            lines = self._read_until(lambda line: line.startswith("Checkers:"))
            fens = [line[5:].strip() for line in lines if line.startswith("Fen: ")]
            if len(fens) != 1:
                raise EngineError("stockfish's board has no Fen line")
            results.append((fens[0], lines[-1][len("Checkers:"):].split()))
        return results


def parse_stockfish_divide(lines):
    """`go perft` output lines: ({move: count}, total); raises ValueError."""
    divide = {}
    total = None
    for line in lines:
        line = line.strip()
        match = MOVE_LINE.match(line)
        if match:
            if match.group(1) in divide:
                raise ValueError(f"move listed twice: {line}")
            divide[match.group(1)] = int(match.group(2))
        elif line.startswith("Nodes searched:"):
            total = int(line.split(":")[1])
    if total is None:
        raise ValueError("no 'Nodes searched' line")
    return divide, total


def placement(fen):
    """{square name: piece letter} of a FEN's first field."""
    board = {}
    for rank_index, row in enumerate(fen.split()[0].split("/")):
        file_index = 0
        for char in row:
            if char.isdigit():
                file_index += int(char)
            else:
                board["abcdefgh"[file_index] + str(8 - rank_index)] = char
                file_index += 1
    return board


def classify(board, castling, move):
    """Tags of one legal move, from the board before it."""
    source, target, promotion = move[:2], move[2:4], move[4:]
    piece = board.get(source, "")
    victim = board.get(target)
    kind = piece.lower()
    tags = set()
    if victim:
        tags.add("capture")
        if target in CORNERS:
            tags.add("corner capture")
            if victim.lower() == "r" and CORNERS[target] in castling:
                tags.add("corner rook with right")
    if kind == "p":
        if source[0] != target[0] and not victim:
            tags.add("en passant")
        if abs(int(target[1]) - int(source[1])) == 2:
            tags.add("double push")
            enemy_pawn = "p" if piece == "P" else "P"
            files = "abcdefgh"
            column = files.index(target[0])
            if any(board.get(files[c] + target[1]) == enemy_pawn
                   for c in (column - 1, column + 1) if 0 <= c < 8):
                tags.add("en passant next")
        if target[1] in "27" and (target[1] == "7") == (piece == "P"):
            tags.add("pawn to promote next")
    if promotion:
        tags.add("promotion")
        if promotion != "q":
            tags.add("under-promotion")
    if kind == "k":
        if abs(ord(target[0]) - ord(source[0])) == 2:
            tags.add("castling")
        own = "KQ" if piece == "K" else "kq"
        if any(right in castling for right in own):
            tags.add("king with rights")
    if kind == "r" and source in CORNERS and CORNERS[source] in castling:
        tags.add("rook leaves corner")
    if kind in "rk" and (target[0] in "abgh" and target[1] in "1278"):
        tags.add("near corner")
    return tags


def move_weight(tags, replies, capture_bonus):
    """Relative chance of a move in the walk. `replies`: legal moves after it;
    `capture_bonus`: large while the tree is large, small once it is small, so
    walks shed material without ending in bare kings."""
    weight = 1.0
    if "capture" in tags:
        weight += capture_bonus
    if "corner capture" in tags:
        weight += 8
    if "corner rook with right" in tags:
        weight += 40
    if "castling" in tags:
        weight += 25
    if "en passant" in tags:
        weight += 25
    if "double push" in tags:
        weight += 1
    if "en passant next" in tags:
        weight += 25
    if "pawn to promote next" in tags:
        weight += 6
    if "promotion" in tags:
        weight += 6
    if "under-promotion" in tags:
        weight += 6
        if "capture" in tags:
            weight += 10
    if "rook leaves corner" in tags:
        weight += 6
    if "king with rights" in tags:
        weight += 3
    if "near corner" in tags:
        weight += 2
    if replies == 0:
        weight += 40  # mate or stalemate
    elif replies <= 5:
        weight += 8  # mostly checks
    return weight


def position_score(fen, checkers, divide):
    """How much a position holds of what breaks move generators."""
    fields = fen.split()
    castling, ep = fields[2], fields[3]
    board = placement(fen)
    tags = set()
    for move in divide:
        tags |= classify(board, castling, move)
    score = 0
    if castling != "-":
        score += 1
        score += 2 * ("corner rook with right" in tags) + ("castling" in tags)
    score += 4 * (ep != "-")
    score += (0, 2, 5)[min(len(checkers), 2)]
    if len(divide) == 0:
        score += 4
    elif len(divide) <= 5:
        score += 1
    score += 2 * ("promotion" in tags) + ("under-promotion" in tags and "capture" in tags)
    return score


def fen_key(fen):
    """Placement, side, castling and en passant: what makes two FENs one position."""
    return " ".join(fen.split()[:4])


class Walker:
    def __init__(self, engine, seed):
        self.engine = engine
        self.rng = random.Random(seed)
        self.seen = set()

    def small_enough(self, fen, d1, d2):
        if d2 == 0:
            return True
        _, d3 = self.engine.perft(fen, [], 3)
        if d3 * d3 / d1 <= MAX_DEPTH5_ESTIMATE / 2:
            return True
        _, d4 = self.engine.perft(fen, [], 4)
        return d4 * d3 / d2 <= MAX_DEPTH5_ESTIMATE

    def offer(self, fen):
        key = fen_key(fen)
        if key in self.seen:
            return None
        self.seen.add(key)
        return fen

    def walk(self):
        """FENs kept from one walk: its last position and up to two on the way."""
        rng = self.rng
        start = rng.choices([f for f, _ in START_FENS], [w for _, w in START_FENS])[0]
        length = rng.randint(4, 40)
        fen, checkers = start, []
        kept = []
        for ply in range(length + 1):
            divide, d2 = self.engine.perft(fen, [], 2)
            last = ply == length or not divide
            if ply > 0:
                score = position_score(fen, checkers, divide)
                chance = 1.0 if last else min(0.8, 0.04 + 0.12 * score)
                if sum(c.isalpha() for c in fen.split()[0]) <= 4:
                    chance *= 0.3  # a few such endings go a long way
                if (last or len(kept) < 2) and rng.random() < chance:
                    if self.small_enough(fen, len(divide), d2):
                        new = self.offer(fen)
                        if new:
                            kept.append(new)
            if last:
                break
            board = placement(fen)
            castling = fen.split()[2]
            capture_bonus = 6 if d2 > 1200 else 2 if d2 > 400 else 0.5
            moves = sorted(divide)
            weights = [move_weight(classify(board, castling, m), divide[m], capture_bonus)
                       for m in moves]
            # Checks show only on the board after the move: look at a dozen
            # candidates drawn by weight, then favour those that give check
            # (double check most) or stalemate.
            candidates = []
            pool = list(zip(moves, weights))
            for _ in range(min(12, len(pool))):
                index = rng.choices(range(len(pool)), [w for _, w in pool])[0]
                candidates.append(pool.pop(index))
            after = self.engine.boards(fen, [[m] for m, _ in candidates])
            final = [w * (1, 3, 20)[min(len(chk), 2)] * (10 if divide[m] == 0 and not chk else 1)
                     for (m, w), (_, chk) in zip(candidates, after)]
            index = rng.choices(range(len(candidates)), final)[0]
            fen, checkers = after[index]
        return kept


def generate(engine, seed, count):
    """Yields `count` distinct FENs."""
    walker = Walker(engine, seed)
    produced = 0
    walks = 0
    while produced < count:
        walks += 1
        if walks > 100 * count + 100:
            raise RuntimeError(f"only {produced} positions after {walks} walks")
        for fen in walker.walk():
            if produced < count:
                produced += 1
                yield fen


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--seed", type=int, required=True)
    parser.add_argument("--count", type=int, required=True)
    parser.add_argument("--stockfish")
    args = parser.parse_args()
    with Engine(args.stockfish) as engine:
        for fen in generate(engine, args.seed, args.count):
            print(fen, flush=False)
    sys.stdout.flush()


if __name__ == "__main__":
    main()
