/*
 * Formats the result table onto a stream the caller supplies. Header names and row values are two
 * separate lists that must agree in order and number, so a new column has to go into both.
 * Branching factors and frontier bytes are computed here from the row's counts.
 */
#include "benchmark/result_table.h"

#include "kernels/layout/ramp_bits.h"

namespace {

// An empty denominator prints as 0, not as inf or nan. Going from 400 to 8902 rows gives 22.255.
double Ratio(std::uint64_t numerator, std::uint64_t denominator) {
  return denominator == 0 ? 0.0 : static_cast<double>(numerator) / static_cast<double>(denominator);
}

}  // namespace

void WriteResultHeader(std::ostream& output) {
  output << "scenario\twave\tfrom_depth\tto_depth\tinput_rows\tnext_even_rows\tnext_odd_rows\t"
         << "terminal_even\tterminal_odd\tdesc_emit_us\tdesc_count_us\tadvance_us\tmaterialized\t"
         << "stop_reason\tdesc_bytes\tnext_frontier_bytes\tpool_mib\tprojected_bf\tactual_bf\t"
         << "target_depth\tmove_ms\tcandidate_id\troot_move\tprune_policy\n";
}

std::ostream& WriteResultRow(std::ostream& output, const ResultRow& row) {
  // Default floating notation with 6 significant digits: printf's %g.
  output.unsetf(std::ios_base::floatfield);
  // Affects the floating-point columns; integer counts print in full. The setting stays on the
  // caller's stream.
  output.precision(6);
  const char t = '\t';
  // The factor 0x1p-20 turns bytes into MiB: 1953497088 prints as 1863.
  output << row.scenario << t << row.wave << t << row.from_depth << t << row.to_depth << t
         << row.input_rows << t << row.next_even_rows << t << row.next_odd_rows << t
         << row.terminal_even << t << row.terminal_odd << t << row.desc_emit_us << t
         << row.desc_count_us << t << row.advance_us << t << (row.materialized ? '1' : '0') << t
         << row.stop_reason << t << row.desc_bytes << t << row.next_odd_rows * sizeof(RampBits) << t
         << static_cast<double>(row.pool_bytes) * 0x1p-20 << t
         << Ratio(row.next_even_rows, row.input_rows) << t
         << Ratio(row.next_odd_rows, row.next_even_rows) << t << row.target_depth << t
         << row.move_ms << "\t0\troot\tsteepest_gap_pending\n";
  return output;
}
