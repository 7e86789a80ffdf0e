// The built-in scenario corpus: 18 positions with their root status bytes and
// expected perft counts.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

struct CorpusEntry {
  std::string_view id;
  std::string_view fen;
  // Status byte in the low 8 bits; 255 stands for 47 (white to move, all
  // four castling rights).
  std::uint64_t root_status;
  // Perft counts at plies 3, 5 and 7; 0 means no expectation.
  std::uint64_t expected_d3;
  std::uint64_t expected_d5;
  std::uint64_t expected_d7;
};

// The table in its fixed order.
std::span<const CorpusEntry> Corpus();

// `scenario` selects the row when it is "all" or the row's id, exactly.
bool SelectsEntry(std::string_view scenario, const CorpusEntry& entry);

// Whether the low byte of `root_status` is one the root kernel is run with.
bool IsAcceptedRootStatus(std::uint64_t root_status);

// The status byte the root kernel receives: the low byte, with 255 as 47.
unsigned char RootStatusByte(const CorpusEntry& entry);
