// Counting the replies to every legal move of a position: the generator's
// two-ply count.
//
// Siblings share most of what their counts read. The replying side's king
// and pins stay where they are, and a move that touches no square between
// the replying king and an enemy slider on its lines, makes no new pin and
// gives no check changes the replies only through the two squares it
// touches: the sliders that see either square, a captured piece and the
// pieces that guarded it, the pawns, and the enemy's attacks on the squares
// the king may step to or cross. So the replying side is looked at once per
// position and each such child is counted from that; every other child
// (promotions, castling, en passant, moves on a watched line or a castling's
// squares) is counted on its own.
#pragma once

#include "movegen/generator_count.h"
#include "movegen/generator_for_each.h"

// What the replying side's counts share below one position with status S;
// Reply is the replying side's status without an en-passant pawn.
template <BoardStatus S, BoardStatus Reply = S.ChildAfterMove()>
class TemplatedSiblingReplies {
  static constexpr bool W = Reply.WhiteToMove;
  // Queens are a bishop and a rook; more sliders than this (many
  // promotions) leave every child to its own count.
  static constexpr int kMaxSliders = 16;
  // Bits of touch_: the sliders below, the asked squares above (eight king
  // steps and the castling squares beyond them fit in the other 16).
  static constexpr unsigned kSliderBits = (1u << kMaxSliders) - 1;

 public:
  __device__ __forceinline__ explicit TemplatedSiblingReplies(const Board& parent)
      : parent_(parent) {
    // A king with pawns alone has too few moves to pay for what follows.
    if (!(OwnColor<!W>(parent) & ~King<!W>(parent) & ~Pawns<!W>(parent))) return;
    Bitboard kingBan, checkMask, epTarget;
    TemplatedLocalInitStack<Reply>(parent, kingSquare_, kingBan, checkMask);
    TemplatedLocalRefresh<Reply>(parent, kingSquare_, 0, kingBan, checkMask, pinHV_, pinD12_,
                                 epTarget);
    // A king in check cannot reply here.
    if (checkMask != ~0ULL) return;
    king_ = King<W>(parent);
    const Bitboard occupied = parent.Occupied;
    kingLines_ = Chess_Lookup::RookMask[static_cast<int>(kingSquare_)] |
                 Chess_Lookup::BishopMask[static_cast<int>(kingSquare_)];
    // The lines an enemy slider watches, up to that slider: a move on them
    // may pin, unpin or check. A castling also needs its squares as they are.
    watched_ = Reply.CastlingSquares();
    for (Bitboard s =
             (EnemyRookQueen<W>(parent) & Chess_Lookup::RookMask[static_cast<int>(kingSquare_)]) |
             (EnemyBishopQueen<W>(parent) &
              Chess_Lookup::BishopMask[static_cast<int>(kingSquare_)]);
         s; s = TemplatedCudaBlsr64(s))
      watched_ |= Chess_Lookup::PinBetween[static_cast<int>(kingSquare_)]
                                          [static_cast<int>(TemplatedCudaTzcnt64(s))];
    kingZone_ = Lookup::King(kingSquare_);
    steps_ = kingZone_ & ~OwnColor<W>(parent);
    // The king's own square is not attacked, so only the squares it may
    // step to or cross while castling are asked about.
    const Bitboard castlingPath = Reply.CastlingKingPath(occupied, Rooks<W>(parent));
    castles_ = castlingPath != 0;
    asked_ = (steps_ | castlingPath) & ~king_;
    knights_ = Knights<W>(parent) & ~(pinHV_ | pinD12_);

    const Bitboard movable = EnemyOrEmpty<W>(parent);
    base_ = TemplatedKnightMoveCountFromSet(knights_, movable);
    // The replying pawns' moves read only the pawns and the squares they may
    // take on or step through; a move that touches none keeps them.
    const Bitboard pawns = Pawns<W>(parent);
    pawnSquares_ = pawns | Pawn_Forward<W>(pawns) | Pawn_AttackLeft<W>(pawns) |
                   Pawn_AttackRight<W>(pawns) |
                   Pawn_Forward2<W>(pawns & generator_squares::kDoubleStepRank<W>);
    pawnMoves_ = PawnMoveCount(parent, movable, pinHV_, pinD12_);
    for (unsigned& t : touch_) t = 0;
    // Whether the enemy attacks each asked square as the position stands. A
    // move changes that only when one of its squares is in the square's line
    // of sight (the first piece of every line, the knight jumps): no other
    // piece comes, goes or gets a clear line.
    askedBanned_ = KingAndPawnAttacks(parent) & asked_;
    unsigned bit = 1u << kMaxSliders;
    for (Bitboard s = asked_; s; s = TemplatedCudaBlsr64(s), bit <<= 1) {
      const Bitboard square = TemplatedCudaTzcnt64(s);
      if (Attacked(square, parent)) askedBanned_ |= TemplatedCudaBlsi64(s);
      ScatterOr(touch_,
                Lookup::Rook(square, occupied) | Lookup::Bishop(square, occupied) |
                    Lookup::Knight(square),
                bit);
    }
    for (Bitboard s = BishopQueen<W>(parent) & ~pinHV_; s; s = TemplatedCudaBlsr64(s))
      if (!AddSlider(true, s, TemplatedCudaBlsi64(s) & pinD12_ ? pinD12_ : ~0ULL, movable)) return;
    for (Bitboard s = RookQueen<W>(parent) & ~pinD12_; s; s = TemplatedCudaBlsr64(s))
      if (!AddSlider(false, s, TemplatedCudaBlsi64(s) & pinHV_ ? pinHV_ : ~0ULL, movable)) return;
    shared_ = true;
  }

  // Legal replies to the move that made `child`, of kind Kind; C is the
  // child's status.
  template <MoveKind Kind, BoardStatus C>
  __device__ __forceinline__ unsigned long long Count(const Board& child, Bitboard child_ep) const {
    if constexpr (Kind != MoveKind::EnPassant) {
      if (shared_) {
        const Bitboard moved = OwnColor<!W>(parent_) ^ OwnColor<!W>(child);
        const Bitboard to = moved & OwnColor<!W>(child);
        bool shareable = !(moved & watched_);
        // A castling moves two pieces.
        if constexpr (Kind == MoveKind::King) shareable = shareable && !TemplatedCudaBlsr64(to);
        if constexpr (Kind == MoveKind::Slider)
          shareable = shareable && !((to & kingLines_) && ChecksOrPins(child, to));
        if constexpr (Kind == MoveKind::Knight)
          shareable = shareable && !(Lookup::Knight(TemplatedCudaTzcnt64(to)) & king_);
        if constexpr (Kind == MoveKind::PawnCaptureLeft || Kind == MoveKind::PawnCaptureRight ||
                      Kind == MoveKind::PawnAdvance || Kind == MoveKind::PawnDoubleAdvance) {
          constexpr Bitboard last = generator_squares::kLastRank<!W>;
          const Bitboard attacks = Pawn_AttackLeft<!W>(to) | Pawn_AttackRight<!W>(to);
          shareable = shareable && !(to & last) && !(attacks & king_);
        }
        if (shareable)
          return SharedCount(child, child_ep, moved ^ to, to, Kind == MoveKind::PawnDoubleAdvance);
      }
    }
    return TemplatedLocalCountAt<C>(child, child_ep);
  }

 private:
  __device__ __forceinline__ bool AddSlider(bool diagonal, Bitboard pieces, Bitboard limit,
                                            Bitboard movable) {
    if (sliders_ == kMaxSliders) return false;
    const Bitboard square = TemplatedCudaTzcnt64(pieces);
    const Bitboard attacks = diagonal ? Lookup::Bishop(square, parent_.Occupied)
                                      : Lookup::Rook(square, parent_.Occupied);
    const unsigned moves =
        static_cast<unsigned>(TemplatedCudaPopcount64(attacks & movable & limit));
    square_[sliders_] = static_cast<unsigned char>(square);
    sliderSquares_ |= TemplatedCudaBlsi64(pieces);
    diagonal_[sliders_] = diagonal;
    limit_[sliders_] = limit;
    moves_[sliders_] = moves;
    base_ += moves;
    ScatterOr(touch_, attacks, 1u << sliders_);
    ++sliders_;
    return true;
  }

  // A slider that landed on one of the king's lines checks or pins along
  // it when it moves that way and nothing, or one replying piece, stands
  // between.
  __device__ __forceinline__ bool ChecksOrPins(const Board& child, Bitboard to) const {
    const int square = static_cast<int>(TemplatedCudaTzcnt64(to));
    const bool aligned =
        (to & Chess_Lookup::RookMask[static_cast<int>(kingSquare_)] & EnemyRookQueen<W>(child)) |
        (to & Chess_Lookup::BishopMask[static_cast<int>(kingSquare_)] & EnemyBishopQueen<W>(child));
    const Bitboard between =
        Chess_Lookup::PinBetween[static_cast<int>(kingSquare_)][square] & child.Occupied & ~to;
    return aligned && !(TemplatedCudaBlsr64(between) | (between & OwnColor<!W>(child)));
  }

  // A move from `from` to `to` that the siblings may share: the parent's
  // knights and the sliders that see neither square keep their moves. Not
  // inlined: one copy per parent status serves every call site of its
  // enumeration, which keeps the counting kernels small.
  __device__ VARNOCK_NOINLINE unsigned long long SharedCount(const Board& child, Bitboard child_ep,
                                                             Bitboard from, Bitboard to,
                                                             bool doubleAdvance) const {
    const Bitboard occupied = child.Occupied;
    const Bitboard movable = EnemyOrEmpty<W>(child);
    unsigned long long count = base_;
    const unsigned touched = touch_[TemplatedCudaTzcnt64(from)] | touch_[TemplatedCudaTzcnt64(to)];
    unsigned seen = touched & kSliderBits;
    Bitboard recheck = DepositBits(touched >> kMaxSliders, asked_);
    Bitboard steps = steps_;
    if (const Bitboard captured = OwnColor<W>(parent_) & to) {
      // The captured piece's moves go (it stood off every watched line, so
      // unpinned); the knights and the king that guarded it may take there.
      if (captured & sliderSquares_) {
        for (int i = 0; i < sliders_; ++i) {
          if (square_[i] == TemplatedCudaTzcnt64(to)) {
            seen &= ~(1u << i);
            count -= moves_[i];
          }
        }
      }
      const Bitboard jumps = Lookup::Knight(TemplatedCudaTzcnt64(to));
      if (captured & knights_) count -= TemplatedCudaPopcount64(jumps & EnemyOrEmpty<W>(parent_));
      count += TemplatedCudaPopcount64(jumps & knights_);
      steps |= captured & kingZone_;
      recheck |= captured & kingZone_;
    }
    for (; seen; seen &= seen - 1) {
      const int i = static_cast<int>(TemplatedCudaTzcnt64(seen));
      const Bitboard attacks =
          diagonal_[i] ? Lookup::Bishop(square_[i], occupied) : Lookup::Rook(square_[i], occupied);
      count += TemplatedCudaPopcount64(attacks & movable & limit_[i]) - moves_[i];
    }
    count +=
        (from | to) & pawnSquares_ ? PawnMoveCount(child, movable, pinHV_, pinD12_) : pawnMoves_;
    if (doubleAdvance)
      count += TemplatedLocalEnPassantCount<S.ChildAfterDoubleStep()>(child, child_ep, ~0ULL,
                                                                      pinHV_, pinD12_);

    // The enemy's attacks on the squares the king may step to or cross,
    // asked again only where the move may have changed them.
    Bitboard banned = askedBanned_ & ~recheck;
    if (recheck) {
      banned |= KingAndPawnAttacks(child) & recheck;
      for (Bitboard s = recheck & ~banned; s; s = TemplatedCudaBlsr64(s))
        if (Attacked(TemplatedCudaTzcnt64(s), child)) banned |= TemplatedCudaBlsi64(s);
    }
    count += TemplatedCudaPopcount64(steps & ~banned);
    if (castles_) {
      if constexpr (W ? Reply.WhiteCastleQueenSide : Reply.BlackCastleQueenSide)
        count += Reply.CanCastleLeft(banned, occupied, Rooks<W>(child));
      if constexpr (W ? Reply.WhiteCastleKingSide : Reply.BlackCastleKingSide)
        count += Reply.CanCastleRight(banned, occupied, Rooks<W>(child));
    }
    return count;
  }

  // The squares the enemy's king and pawns attack.
  __device__ __forceinline__ static Bitboard KingAndPawnAttacks(const Board& b) {
    const Bitboard pawns = Pawns<!W>(b);
    return Lookup::King(TemplatedCudaTzcnt64(King<!W>(b))) | Pawn_AttackLeft<!W>(pawns) |
           Pawn_AttackRight<!W>(pawns);
  }

  // Whether an enemy knight or slider attacks the square.
  __device__ __forceinline__ static bool Attacked(Bitboard square, const Board& b) {
    return (Lookup::Knight(square) & Knights<!W>(b)) |
           (Lookup::Bishop(square, b.Occupied) & EnemyBishopQueen<W>(b)) |
           (Lookup::Rook(square, b.Occupied) & EnemyRookQueen<W>(b));
  }

  // Pawn moves but the en-passant captures. Pins are rare: without them
  // the pawn sets need no pruning.
  __device__ __forceinline__ static unsigned long long PawnMoveCount(const Board& b,
                                                                     Bitboard movable,
                                                                     Bitboard pinHV,
                                                                     Bitboard pinD12) {
    if (pinHV | pinD12) return TemplatedLocalPawnMoveCount<Reply>(b, ~0ULL, movable, pinHV, pinD12);
    return TemplatedLocalPawnMoveCount<Reply>(b, ~0ULL, movable, 0, 0);
  }

  const Board& parent_;
  bool shared_ = false;
  bool castles_ = false;  // a castling passes every test but the attacks
  Bitboard kingSquare_ = 0, king_ = 0, kingLines_ = 0, kingZone_ = 0, watched_ = 0;
  Bitboard steps_ = 0, asked_ = 0, askedBanned_ = 0, pinHV_ = 0, pinD12_ = 0, knights_ = 0;
  Bitboard sliderSquares_ = 0, pawnSquares_ = 0;
  unsigned long long base_ = 0, pawnMoves_ = 0;
  int sliders_ = 0;
  unsigned char square_[kMaxSliders] = {};
  bool diagonal_[kMaxSliders] = {};
  Bitboard limit_[kMaxSliders] = {};
  unsigned moves_[kMaxSliders] = {};
  // Bit i of touch_[square]: slider i sees the square; bit kMaxSliders + j:
  // the square is in the line of sight of the j-th lowest square of asked_.
  unsigned touch_[64];
};

// The generator callback that hands each child's reply count to a sink.
template <BoardStatus S, class Sink>
struct TemplatedReplyCounter {
  const TemplatedSiblingReplies<S>& shared;
  Sink& sink;

  template <MoveKind Kind, BoardStatus C>
  __device__ __forceinline__ void AddF(const Board& child, unsigned long long child_ep) {
    sink.AddReplies(shared.template Count<Kind, C>(child, child_ep));
  }
};

// Calls sink.AddReplies(n) once per legal move of the position, n the legal
// replies to it, in the generator's order.
template <BoardStatus S, class Sink>
__device__ __forceinline__ void TemplatedLocalForEachReplyCount(const Board& b, Bitboard ep_mask,
                                                                Sink& sink) {
  const TemplatedSiblingReplies<S> shared(b);
  TemplatedReplyCounter<S, Sink> counter{shared, sink};
  TemplatedLocalForEach<S>(b, ep_mask, counter);
}
