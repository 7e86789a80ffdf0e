// The tab-separated result table: its 24-column header and one line per
// result row of the scenario runner.
#pragma once

#include <cstdint>
#include <ostream>
#include <string_view>

struct ResultRow {
  std::string_view scenario;
  std::uint32_t wave = 0;
  std::uint32_t from_depth = 0;
  std::uint32_t to_depth = 0;
  std::uint64_t input_rows = 0;
  std::uint64_t next_even_rows = 0;
  std::uint64_t next_odd_rows = 0;
  std::uint64_t terminal_even = 0;
  std::uint64_t terminal_odd = 0;
  double desc_emit_us = 0;
  double desc_count_us = 0;
  double advance_us = 0;
  bool materialized = false;
  std::string_view stop_reason;
  std::uint64_t desc_bytes = 0;
  std::uint64_t pool_bytes = 0;
  std::uint32_t target_depth = 0;
  std::uint32_t move_ms = 0;
};

void WriteResultHeader(std::ostream& output);

// Appends the row's 21 columns and the fixed trailer of columns 22 to 24.
std::ostream& WriteResultRow(std::ostream& output, const ResultRow& row);
