/*
 * Pins the exact text of the tab-separated result table: the header line, the order of its 24
 * columns, the columns worked out from others, and the number format. The row tests fill a
 * ResultRow, write it to a string stream, split the line back into fields and compare those as
 * text. Columns are addressed by their zero-based position in the header, so adding or moving one
 * means changing the indices here as well as the expected rows.
 */
#include "benchmark/result_table.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  std::istringstream in(line);
  // Empty fields in the middle are kept, but getline yields nothing after a trailing tab: the text
  // a, tab, b, tab gives two fields, so an empty last column would show up as a missing one.
  for (std::string field; std::getline(in, field, '\t');) fields.push_back(field);
  return fields;
}

// Formats one row and returns its fields; the line must end in a newline.
std::vector<std::string> RowFields(const ResultRow& row) {
  std::ostringstream out;
  WriteResultRow(out, row);
  const std::string line = out.str();
  EXPECT_EQ(line.back(), '\n');
  // The first newline found must also be the last character, so the row is a single line. It is
  // cut off before splitting, or it would stick to the last field.
  EXPECT_EQ(line.find('\n'), line.size() - 1);
  return Fields(line.substr(0, line.size() - 1));
}

// Exactly 1863 MiB (1863 * 1048576), so pool_mib prints without decimals.
constexpr std::uint64_t kDefaultPoolBytes = 1953497088;

TEST(ResultTable, HeaderHas24Columns) {
  std::ostringstream out;
  WriteResultHeader(out);
  const std::string header = out.str();
  EXPECT_EQ(header,
            "scenario\twave\tfrom_depth\tto_depth\tinput_rows\tnext_even_rows\tnext_odd_rows\t"
            "terminal_even\tterminal_odd\tdesc_emit_us\tdesc_count_us\tadvance_us\tmaterialized\t"
            "stop_reason\tdesc_bytes\tnext_frontier_bytes\tpool_mib\tprojected_bf\tactual_bf\t"
            "target_depth\tmove_ms\tcandidate_id\troot_move\tprune_policy\n");
  EXPECT_EQ(Fields(header.substr(0, header.size() - 1)).size(), 24u);
}

TEST(ResultTable, WaveRowColumns) {
  ResultRow row;
  row.scenario = "cpw_start";
  row.wave = 1;
  row.from_depth = 3;
  row.to_depth = 5;
  row.input_rows = 8902;
  row.next_even_rows = 197281;
  row.next_odd_rows = 4865609;
  row.terminal_even = 2;
  row.terminal_odd = 27351;
  // The three times cover the forms that six significant digits can take: no trailing zeros, an
  // exponent from a million up, and plain decimals down to 0.0001.
  row.desc_emit_us = 750.0;
  row.desc_count_us = 1234567.891;
  row.advance_us = 0.000123456;
  row.materialized = true;
  row.stop_reason = "materialized_continue";
  row.desc_bytes = 8 * 197281;
  row.pool_bytes = kDefaultPoolBytes;
  row.target_depth = 7;
  row.move_ms = 300;
  // Some columns are derived, not set above: next_frontier_bytes is 112 bytes per odd row (4865609
  // * 112 = 544948208), projected_bf is 197281 / 8902 = 22.1614 and actual_bf is 4865609 / 197281
  // = 24.6633. The last three columns show their defaults.
  const std::vector<std::string> expected = {"cpw_start",   "1",
                                             "3",           "5",
                                             "8902",        "197281",
                                             "4865609",     "2",
                                             "27351",       "750",
                                             "1.23457e+06", "0.000123456",
                                             "1",           "materialized_continue",
                                             "1578248",     "544948208",
                                             "1863",        "22.1614",
                                             "24.6633",     "7",
                                             "300",         "0",
                                             "root",        "steepest_gap_pending"};
  EXPECT_EQ(RowFields(row), expected);
}

TEST(ResultTable, ZeroDenominatorsAndMismatchRow) {
  ResultRow row;
  row.scenario = "cpw_start";
  row.to_depth = 3;
  row.input_rows = 400;
  row.next_even_rows = 8901;
  row.stop_reason = "d3_mismatch";
  row.pool_bytes = kDefaultPoolBytes;
  row.target_depth = 5;
  row.move_ms = 300;
  // Here projected_bf is 8901 / 400 = 22.2525, while actual_bf is 0 / 8901, a real zero that needs
  // no guard.
  const std::vector<std::string> expected = {
      "cpw_start", "0",       "0", "3", "400", "8901",        "0",    "0",
      "0",         "0",       "0", "0", "0",   "d3_mismatch", "0",    "0",
      "1863",      "22.2525", "0", "5", "300", "0",           "root", "steepest_gap_pending"};
  EXPECT_EQ(RowFields(row), expected);

  // A default row has zero in both denominators. The ratios must print as 0, where a plain
  // floating-point 0 / 0 would give nan.
  ResultRow empty;
  const std::vector<std::string> fields = RowFields(empty);
  ASSERT_EQ(fields.size(), 24u);
  EXPECT_EQ(fields[16], "0");  // pool_mib
  EXPECT_EQ(fields[17], "0");  // projected_bf with no input rows
  EXPECT_EQ(fields[18], "0");  // actual_bf with no even rows
}

TEST(ResultTable, FloatingColumns) {
  struct Case {
    std::uint64_t pool_bytes;
    double time_us;
    std::string pool_mib, time;
  };
  // The second pool is 8 * 29917504 = 239340032 bytes, which is 228.252 MiB, a size that does not
  // come out whole.
  const std::vector<Case> cases = {
      {kDefaultPoolBytes, 1863.0, "1863", "1863"},
      {8ull * (28 * 1000000 + 14 * 65536 + 1000000), 22.16142439901146, "228.252", "22.1614"},
      {1ull << 20, 1234567.891, "1", "1.23457e+06"},
      {0, 0.000123456, "0", "0.000123456"},
      {1ull << 63, 24.66326, "8.79609e+12", "24.6633"},  // unsigned above 2^63 stays positive
  };
  for (const Case& c : cases) {
    ResultRow row;
    row.pool_bytes = c.pool_bytes;
    row.desc_count_us = c.time_us;
    const std::vector<std::string> fields = RowFields(row);
    EXPECT_EQ(fields[16], c.pool_mib);
    EXPECT_EQ(fields[10], c.time);
  }
}

// A stream left in fixed notation by someone else still gets the %g form.
TEST(ResultTable, IgnoresEarlierStreamFormatting) {
  // With these settings left in force, 750 would be written as 750.00.
  std::ostringstream out;
  out.setf(std::ios_base::fixed, std::ios_base::floatfield);
  out.precision(2);
  ResultRow row;
  row.desc_emit_us = 750.0;
  WriteResultRow(out, row);
  EXPECT_EQ(Fields(out.str())[9], "750");
}

}  // namespace
