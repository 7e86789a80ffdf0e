// The strict FEN reader: the positions of good input, and one message for
// every kind of malformed field and illegal position.
#include "chess/fen_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chess/fen.h"
#include "error_message.h"

namespace {

// Serves both as input and as expected placement, so that "startpos", the full FEN and the FEN
// without counters must all give the same board.
const char* const kStart = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// One accepted text and the three parts of the position it must give. The board is checked against
// a second reader, while status and ep_mask are written out by hand.
struct GoodCase {
  std::string text;
  // The lenient reader stops at the first blank, so a placement alone and a whole FEN such as
  // kStart both work here.
  std::string placement;  // the board, read by the lenient BoardFromFen
  // Bit 0x20 is set with white to move, 0x10 with an en-passant square, and the low four bits hold
  // the castling rights: Q alone is 0x08, K with q is 0x06. White to move with all rights and f6
  // as the square gives 0x20 + 0x10 + 0x0f = 0x3f.
  unsigned status;
  // Marks the pawn that made the double step, not the square behind it that the FEN names. Bits
  // run from h1 = 0 to a8 = 63, with file h lowest in each rank, so a6 means the pawn on a5: 8 * 4
  // + 7 = 39. Zero when the field is "-".
  Bitboard ep_mask;
};

// The last rows lie close to illegal ones and must still pass. A white pawn on d5 attacks c6 and
// e6, so the black king on e4 is not in check though white is to move; a reader that let pawns
// attack backwards would refuse it. Likewise the black pawn on d2 attacks c1 and e1, not the king
// on e3.
TEST(FenReader, GoodInput) {
  const std::vector<GoodCase> cases = {
      {"startpos", kStart, 0x2f, 0},
      {kStart, kStart, 0x2f, 0},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", kStart, 0x2f, 0},
      {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
       "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R", 0x2f, 0},
      // The pawn that just advanced stands on e4 (bit 27), f5 (bit 34).
      {"rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 3",
       "rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR", 0x1f, 1ULL << 27},
      {"rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
       "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR", 0x3f, 1ULL << 34},
      // En passant no pawn can take is still the position's.
      {"4k3/8/8/8/4P3/8/8/4K3 b - e3 0 1", "4k3/8/8/8/4P3/8/8/4K3", 0x10, 1ULL << 27},
      {"7k/8/8/p7/8/8/8/K7 w - a6 12 40", "7k/8/8/p7/8/8/8/K7", 0x30, 1ULL << 39},
      // Castling letters in any order.
      {"r3k2r/8/8/8/8/8/8/R3K2R b qkQK - 99 9999", "r3k2r/8/8/8/8/8/8/R3K2R", 0x0f, 0},
      {"r3k2r/8/8/8/8/8/8/R3K2R w Kq - 0 1", "r3k2r/8/8/8/8/8/8/R3K2R", 0x26, 0},
      // A rook on the corner keeps the right when the other one has gone.
      {"4k3/8/8/8/8/8/8/R3K3 w Q - 0 1", "4k3/8/8/8/8/8/8/R3K3", 0x28, 0},
      {" \t4k3/8/8/8/8/8/8/4K3  b\t-  -  ", "4k3/8/8/8/8/8/8/4K3", 0x00, 0},
      // The side to move may be in check; pawns attack forwards only.
      {"4k3/8/8/8/8/8/8/4K2r w - - 0 1", "4k3/8/8/8/8/8/8/4K2r", 0x20, 0},
      {"8/8/8/3P4/4k3/8/8/6K1 w - - 0 1", "8/8/8/3P4/4k3/8/8/6K1", 0x20, 0},
      {"8/8/8/8/8/4K3/3p4/6k1 b - - 0 1", "8/8/8/8/8/4K3/3p4/6k1", 0x00, 0},
      // A blocked line is no check.
      {"4k3/4p3/8/8/8/8/8/4R1K1 w - - 0 1", "4k3/4p3/8/8/8/8/8/4R1K1", 0x20, 0},
  };
  for (const GoodCase& c : cases) {
    // ReadPosition throws on a text it refuses, so a good row wrongly refused ends the whole test
    // here and the rows after it are not tried.
    const Position p = ReadPosition(c.text);
    EXPECT_EQ(p.board, BoardFromFen(c.placement)) << c.text;
    EXPECT_EQ(p.status, c.status) << c.text;
    EXPECT_EQ(p.ep_mask, c.ep_mask) << c.text;
  }
}

// The message is compared whole, with the field it quotes, so a change of wording in the reader
// needs the same change in these tables.
struct BadCase {
  std::string text;
  std::string message;
};

// A text that is read without complaint comes back as "(no error)", which is no row's message, so
// wrongly accepting it fails the comparison too.
std::string ReadError(const std::string& text) {
  return ErrorOf([&] { ReadPosition(text); });
}

// These rows fail on the spelling of a field, before the position itself matters. Ranks are named
// from 8 downwards, and the squares of each are added up: "4K2" is 4 + 1 + 2 = 7 and "4k4" is 4 +
// 1 + 4 = 9. "44" does add up to 8, so it needs the separate rule against two digits in a row.
TEST(FenReader, MalformedFields) {
  // Begins with the quote that closes the echoed text; each row appends the number of fields
  // found. Five fields are refused like seven, because the two counters come together or not at
  // all.
  const std::string fields = "': expected 6 fields (or 4 without the move counters), got ";
  // With white to move, black has just stepped from rank 7 to rank 5, so the square passed over is
  // on rank 6. With black to move it is on rank 3.
  const std::string ep_white = ": expected - or a square on rank 6 with white to move";
  const std::string castling = ": expected - or some of K, Q, k, q, each at most once";
  // The counters take plain digits only, so a sign or a decimal point is refused. The clock runs
  // from 0 and the move number from 1, both up to 9999. 99999999999 does not fit in 32 bits and
  // must give the same message as 10000, not a wrapped value.
  const std::vector<BadCase> cases = {
      {"", "FEN '" + fields + "0"},
      {"start", "FEN 'start" + fields + "1"},
      {"4k3/8/8/8/8/8/8/4K3 w - - 0", "FEN '4k3/8/8/8/8/8/8/4K3 w - - 0" + fields + "5"},
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 1 x", "FEN '4k3/8/8/8/8/8/8/4K3 w - - 0 1 x" + fields + "7"},
      {"4k3/8/8/8/8/8/4K3 w - - 0 1", "FEN placement '4k3/8/8/8/8/8/4K3': expected 8 ranks, got 7"},
      {"4k3/8/8/8/8/8/8/8/4K3 w - - 0 1",
       "FEN placement '4k3/8/8/8/8/8/8/8/4K3': expected 8 ranks, got 9"},
      {"4k3/8/8/8/8/8/8/4K2 w - - 0 1",
       "FEN placement '4k3/8/8/8/8/8/8/4K2': rank 1 '4K2' covers 7 squares, expected 8"},
      {"4k4/8/8/8/8/8/8/4K3 w - - 0 1",
       "FEN placement '4k4/8/8/8/8/8/8/4K3': rank 8 '4k4' covers 9 squares, expected 8"},
      {"4k3//8/8/8/8/8/4K3 w - - 0 1",
       "FEN placement '4k3//8/8/8/8/8/4K3': rank 7 '' covers 0 squares, expected 8"},
      {"4k3/8/8/8/8/8/8/4K2x w - - 0 1",
       "FEN placement '4k3/8/8/8/8/8/8/4K2x': unknown character 'x'"},
      {"4k3/8/8/8/8/8/8/4K3/ w - - 0 1",
       "FEN placement '4k3/8/8/8/8/8/8/4K3/': expected 8 ranks, got 9"},
      {"4k3/8/8/8/9/8/8/4K3 w - - 0 1",
       "FEN placement '4k3/8/8/8/9/8/8/4K3': unknown character '9'"},
      {"4k3/8/8/8/08/8/8/4K3 w - - 0 1",
       "FEN placement '4k3/8/8/8/08/8/8/4K3': unknown character '0'"},
      {"4k3/8/8/44/8/8/8/4K3 w - - 0 1",
       "FEN placement '4k3/8/8/44/8/8/8/4K3': two digits in a row"},
      {"4k3/8/8/8/8/8/8/4K3 W - - 0 1", "FEN side to move 'W': expected w or b"},
      {"4k3/8/8/8/8/8/8/4K3 white - - 0 1", "FEN side to move 'white': expected w or b"},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KK - 0 1", "FEN castling rights 'KK'" + castling},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQx - 0 1", "FEN castling rights 'KQx'" + castling},
      {"r3k2r/8/8/8/8/8/8/R3K2R w -K - 0 1", "FEN castling rights '-K'" + castling},
      {"r3k2r/8/8/8/8/8/8/R3K2R w HAha - 0 1", "FEN castling rights 'HAha'" + castling},
      {"4k3/8/8/8/8/8/8/4K3 w - e3 0 1", "FEN en passant square 'e3'" + ep_white},
      {"4k3/8/8/8/8/8/8/4K3 w - E6 0 1", "FEN en passant square 'E6'" + ep_white},
      {"4k3/8/8/8/8/8/8/4K3 w - e66 0 1", "FEN en passant square 'e66'" + ep_white},
      {"4k3/8/8/8/8/8/8/4K3 w - i6 0 1", "FEN en passant square 'i6'" + ep_white},
      {"4k3/8/8/8/8/8/8/4K3 b - e6 0 1",
       "FEN en passant square 'e6': expected - or a square on rank 3 with black to move"},
      {"4k3/8/8/8/8/8/8/4K3 w - - x 1", "FEN halfmove clock 'x': expected a number from 0 to 9999"},
      {"4k3/8/8/8/8/8/8/4K3 w - - -1 1",
       "FEN halfmove clock '-1': expected a number from 0 to 9999"},
      {"4k3/8/8/8/8/8/8/4K3 w - - +1 1",
       "FEN halfmove clock '+1': expected a number from 0 to 9999"},
      {"4k3/8/8/8/8/8/8/4K3 w - - 10000 1",
       "FEN halfmove clock '10000': expected a number from 0 to 9999"},
      {"4k3/8/8/8/8/8/8/4K3 w - - 99999999999 1",
       "FEN halfmove clock '99999999999': expected a number from 0 to 9999"},
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 0",
       "FEN fullmove number '0': expected a number from 1 to 9999"},
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 1.5",
       "FEN fullmove number '1.5': expected a number from 1 to 9999"},
  };
  for (const BadCase& c : cases) EXPECT_EQ(ReadError(c.text), c.message) << c.text;
}

// Every field here is well formed, and the fault shows only when the fields are held against the
// board. The rows go through the number of kings, pawns on the end ranks, the side that has just
// moved being in check, castling rights, and the en-passant square.
TEST(FenReader, IllegalPositions) {
  // Black in check with white to move means that black's last move left its king to be taken,
  // which no legal game allows.
  const std::string black_in_check = "illegal position: black is in check with white to move";
  // A castling right needs both pieces at home: with rooks on a1 and h1 but the king on f1, Q is
  // still refused. The en-passant rows break one condition at a time: no pawn on e5, a white pawn
  // there, e7 occupied, then e6 occupied; the d3 rows do the same for d2 and d3.
  const std::vector<BadCase> cases = {
      {"8/8/8/8/8/8/8/7k w - - 0 1", "illegal position: white has 0 kings, expected 1"},
      {"k7/8/8/8/8/8/8/K6K w - - 0 1", "illegal position: white has 2 kings, expected 1"},
      {"8/8/8/8/8/8/8/K7 b - - 0 1", "illegal position: black has 0 kings, expected 1"},
      {"kk6/8/8/8/8/8/8/K7 b - - 0 1", "illegal position: black has 2 kings, expected 1"},
      {"P3k3/8/8/8/8/8/8/4K3 w - - 0 1",
       "illegal position: white pawn on a8, and no pawn can stand on rank 1 or 8"},
      {"4k3/8/8/8/8/8/8/4K2P w - - 0 1",
       "illegal position: white pawn on h1, and no pawn can stand on rank 1 or 8"},
      {"4k3/8/8/8/8/8/8/p3K3 b - - 0 1",
       "illegal position: black pawn on a1, and no pawn can stand on rank 1 or 8"},
      {"4k2p/8/8/8/8/8/8/4K3 b - - 0 1",
       "illegal position: black pawn on h8, and no pawn can stand on rank 1 or 8"},
      // The side that is not to move in check, from every kind of piece.
      {"4k3/3P4/8/8/8/8/8/6K1 w - - 0 1", black_in_check},
      {"4k3/8/3N4/8/8/8/8/6K1 w - - 0 1", black_in_check},
      {"4k3/8/8/1B6/8/8/8/6K1 w - - 0 1", black_in_check},
      {"4k3/8/8/8/8/8/8/4R1K1 w - - 0 1", black_in_check},
      {"4k3/8/8/8/Q7/8/8/6K1 w - - 0 1", black_in_check},
      {"Q3k3/8/8/8/8/8/8/6K1 w - - 0 1", black_in_check},
      {"8/8/8/8/8/8/8/4Kk2 w - - 0 1", black_in_check},
      {"8/8/8/8/3p4/4K3/8/6k1 b - - 0 1", "illegal position: white is in check with black to move"},
      {"7k/8/8/8/8/8/5n2/7K b - - 0 1", "illegal position: white is in check with black to move"},
      {"r3k2r/8/8/8/8/8/8/R3K1R1 w K - 0 1",
       "illegal position: castling right K needs the white king on e1 and a white rook on h1"},
      {"r3k2r/8/8/8/8/8/8/4K2R w Q - 0 1",
       "illegal position: castling right Q needs the white king on e1 and a white rook on a1"},
      {"r3k2r/8/8/8/8/8/8/R4K1R w Q - 0 1",
       "illegal position: castling right Q needs the white king on e1 and a white rook on a1"},
      {"r3k1r1/8/8/8/8/8/8/R3K2R b k - 0 1",
       "illegal position: castling right k needs the black king on e8 and a black rook on h8"},
      {"r2k3r/8/8/8/8/8/8/R3K2R b q - 0 1",
       "illegal position: castling right q needs the black king on e8 and a black rook on a8"},
      // A rook of the other colour on the corner.
      {"4k3/8/8/8/8/8/8/4K2r w K - 0 1",
       "illegal position: castling right K needs the white king on e1 and a white rook on h1"},
      {"4k3/8/8/8/8/8/8/4K3 w - e6 0 1",
       "illegal position: en passant square e6 needs a black pawn on e5 and e6, e7 empty"},
      {"4k3/8/8/4P3/8/8/8/4K3 w - e6 0 1",
       "illegal position: en passant square e6 needs a black pawn on e5 and e6, e7 empty"},
      {"4k3/4p3/8/4p3/8/8/8/4K3 w - e6 0 1",
       "illegal position: en passant square e6 needs a black pawn on e5 and e6, e7 empty"},
      {"4k3/8/4n3/4p3/8/8/8/4K3 w - e6 0 1",
       "illegal position: en passant square e6 needs a black pawn on e5 and e6, e7 empty"},
      {"4k3/8/8/8/3P4/8/3N4/4K3 b - d3 0 1",
       "illegal position: en passant square d3 needs a white pawn on d4 and d3, d2 empty"},
      {"4k3/8/8/8/3P4/3B4/8/4K3 b - d3 0 1",
       "illegal position: en passant square d3 needs a white pawn on d4 and d3, d2 empty"},
  };
  for (const BadCase& c : cases) EXPECT_EQ(ReadError(c.text), c.message) << c.text;
}

}  // namespace
