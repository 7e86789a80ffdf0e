// Perft at ply 7 of the heavy corpus rows (minutes on one core).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chess/lookup_tables.h"
#include "tests/corpus_perft.h"

namespace {

// Takes the rows that perft_test.cpp leaves out at ply 7, split at the same limit, so a row is not
// counted twice. A row whose expected_d7 is 0 is run by neither.
std::vector<CorpusEntry> HeavyRows() {
  std::vector<CorpusEntry> rows;
  for (const CorpusEntry& entry : Corpus())
    if (entry.expected_d7 > corpus_perft::kLightDepthSeven) rows.push_back(entry);
  return rows;
}

class PerftSlowTest : public ::testing::TestWithParam<CorpusEntry> {
 protected:
  static void SetUpTestSuite() { BuildLookupTables(); }
};

TEST_P(PerftSlowTest, CorpusDepthSeven) {
  const CorpusEntry& entry = GetParam();
  EXPECT_EQ(HostPerft(ScenarioRoot(entry), 7), entry.expected_d7);
}

// HeavyRows() runs while tests are being registered, before SetUpTestSuite, so it must not depend
// on the lookup tables.
INSTANTIATE_TEST_SUITE_P(HeavyRows, PerftSlowTest, ::testing::ValuesIn(HeavyRows()),
                         [](const auto& row) { return std::string(row.param.id); });

}  // namespace
