// Device variables of the runtime-built attack tables (defined once, here,
// for every module) and the host builder that fills and uploads them.
#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "chess/attack_tables.h"
#include "chess/lookup_tables.h"
#include "chess/square_geometry.h"
#include "device/runtime.h"

__device__ Bitboard gKingAttacks[64];
__device__ Bitboard gKnightAttacks[64];
__device__ Bitboard gRookAttacksMasked[64];
__device__ Bitboard gBishopAttacksMasked[64];
__device__ MagicRecord g_rook_magics_fancy[64];
__device__ MagicRecord g_bishop_magics_fancy[64];
__device__ Bitboard g_fancy_magic_lookup_table[kFancyMagicTableEntries];

namespace {

using square_geometry::Slider;

// Host copies, written only by BuildLookupTables.
Bitboard host_king_attacks[64];
Bitboard host_knight_attacks[64];
Bitboard host_rook_masks[64];
Bitboard host_bishop_masks[64];
MagicRecord host_rook_magics[64];
MagicRecord host_bishop_magics[64];
Bitboard host_slider_table[kFancyMagicTableEntries];

// Writes the attack set of every occupancy of the square's mask at its
// entry. Squares share entries where their values agree; an entry already
// holding a different set, or one outside the table, means the records do
// not fit.
void FillSliderEntries(Slider kind, int square, Bitboard mask, const MagicRecord& record,
                       int shift) {
  Bitboard occupancy = 0;
  do {
    const Bitboard attacks = square_geometry::SliderAttacks(kind, square, occupancy);
    const long long entry =
        static_cast<long long>(record.offset) + MagicIndex(occupancy, record.magic, shift);
    if (entry < 0 || entry >= kFancyMagicTableEntries ||
        (host_slider_table[entry] != 0 && host_slider_table[entry] != attacks)) {
      throw std::runtime_error(std::string(kind == Slider::Rook ? "rook" : "bishop") +
                               " magic record of square " + std::to_string(square) +
                               " does not fit the slider table");
    }
    host_slider_table[entry] = attacks;
    occupancy = (occupancy - mask) & mask;  // next subset of the mask, ascending
  } while (occupancy != 0);
}

void Upload(const void* symbol, const void* host_copy, std::size_t bytes, const char* name,
            UploadFailure on_failure) {
  const gpu::Error error = gpu::CopyToSymbol(symbol, host_copy, bytes);
  if (error == gpu::kSuccess) return;
  if (on_failure == UploadFailure::Throw)
    throw std::runtime_error(std::string("upload ") + name + ": " + gpu::ErrorString(error));
  std::printf("For copying %s, Err id: %d, str: %s\n", name, error, gpu::ErrorString(error));
}

}  // namespace

void BuildLookupTables(UploadFailure on_failure) {
  for (int square = 0; square < 64; ++square) {
    host_king_attacks[square] = square_geometry::KingTargets(square);
    host_knight_attacks[square] = square_geometry::KnightTargets(square);
    host_rook_masks[square] = square_geometry::OccupancyMask(Slider::Rook, square);
    host_bishop_masks[square] = square_geometry::OccupancyMask(Slider::Bishop, square);
    host_rook_magics[square] = MagicRecord{kRookMagics[square], kRookOffsets[square], 0};
    host_bishop_magics[square] = MagicRecord{kBishopMagics[square], kBishopOffsets[square], 0};
  }

  std::fill(std::begin(host_slider_table), std::end(host_slider_table), Bitboard{0});
  for (int square = 0; square < 64; ++square) {
    FillSliderEntries(Slider::Rook, square, host_rook_masks[square], host_rook_magics[square],
                      kRookMagicShift);
    FillSliderEntries(Slider::Bishop, square, host_bishop_masks[square], host_bishop_magics[square],
                      kBishopMagicShift);
  }

  Upload(&gKnightAttacks, host_knight_attacks, sizeof host_knight_attacks, "KnightAttacks table", on_failure);
  Upload(&gKingAttacks, host_king_attacks, sizeof host_king_attacks, "KingAttacks table", on_failure);
  Upload(&gRookAttacksMasked, host_rook_masks, sizeof host_rook_masks, "RookAttacksMasked table", on_failure);
  Upload(&gBishopAttacksMasked, host_bishop_masks, sizeof host_bishop_masks,
         "BishopAttacksMasked  table", on_failure);
  Upload(&g_fancy_magic_lookup_table, host_slider_table, sizeof host_slider_table,
         "fancy_magic_lookup_table", on_failure);
  Upload(&g_bishop_magics_fancy, host_bishop_magics, sizeof host_bishop_magics,
         "bishop_magics_fancy", on_failure);
  Upload(&g_rook_magics_fancy, host_rook_magics, sizeof host_rook_magics, "rook_magics_fancy", on_failure);
}
