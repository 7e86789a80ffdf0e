// The move descriptor record as stored in the descriptor buffer. No device
// code, so host code includes it freely.
#pragma once

/* TemplatedMoveDesc, 8 bytes:

     parent   32 bits   index of the parent row in the wave's input frontier
     move     32 bits:
       bits  0..5    from square (Board bit numbering; the king's for castling)
       bits  6..11   to square
       bits 12..19   move byte:
                       bits 0..2  piece kind standing on `to` after the move
                                  (0 pawn .. 5 king; the new piece for a
                                  promotion)
                       bits 3..4  DescKind
                       bits 5..7  zero
       bits 20..25   status byte of the child
       bits 26..31   zero

   The child's ep_mask is not stored: only a double push gives a child with
   HasEnPassantPawn, and its mask is then the pushed pawn's square, `to`. */
struct alignas(8) TemplatedMoveDesc {
  unsigned int parent;
  unsigned int move;
};
static_assert(sizeof(TemplatedMoveDesc) == 8, "a descriptor is 8 bytes");

// What from, to and the arriving piece alone cannot tell.
enum DescKind : unsigned int {
  kDescPlain = 0,  // the piece moves, capturing whatever enemy stands on `to`
  kDescPromotion = 1,
  kDescCastle = 2,
  kDescEnPassant = 3,
};
