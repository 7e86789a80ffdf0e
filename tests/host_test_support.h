// Shared pieces of the run-driver tests: exception messages, result rows read
// back from text, and a pool that lives for one test.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "benchmark/conveyor_pool.h"
#include "benchmark/corpus.h"
#include "benchmark/scenario_runner.h"
#include "chess/lookup_tables.h"
#include "device/cpu/fault_injection.h"
#include "tests/error_message.h"

namespace host_test {

using ::ErrorOf;

inline std::string DeviceMessage(const std::string& step, gpu::Error code) {
  return step + ": " + gpu::ErrorString(code);
}

// A runtime call made to fail (its nth occurrence) and the step its
// message names.
struct FailedStep {
  standin::Call call;
  int nth;
  std::string step;
};

using Row = std::vector<std::string>;

// The tab-separated lines of `text`, each split into its fields.
inline std::vector<Row> Rows(const std::string& text) {
  std::vector<Row> rows;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    Row row;
    std::istringstream fields(line);
    for (std::string field; std::getline(fields, field, '\t');) row.push_back(field);
    rows.push_back(row);
  }
  return rows;
}

// The columns of a row that do not depend on timing: all but 10 to 12.
inline Row Untimed(Row row) {
  EXPECT_EQ(row.size(), 24u);
  if (row.size() == 24) row.erase(row.begin() + 9, row.begin() + 12);
  return row;
}

inline const CorpusEntry& CorpusRow(std::string_view id) {
  for (const CorpusEntry& entry : Corpus()) {
    if (entry.id == id) return entry;
  }
  throw std::runtime_error("no corpus row " + std::string(id));
}

// The rows RunScenario writes for `entry`.
inline std::vector<Row> ScenarioRows(const ConveyorOptions& options, const CorpusEntry& entry,
                                     const ConveyorPool& pool) {
  std::ostringstream output;
  RunScenario(options, entry, pool, output);
  return Rows(output.str());
}

// A pool allocated for one test with the fixture's options, under a fresh
// fault scope, with the lookup tables uploaded. The device reports plenty of
// free memory, so the reserve rule never depends on the machine the tests
// run on.
class PoolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static const bool tables_uploaded = (BuildLookupTables(), true);
    static_cast<void>(tables_uploaded);
    standin::SetMemoryInfo(std::size_t{64} << 30, std::size_t{64} << 30);
    pool_ = AllocateConveyorPool(options_);
  }
  void TearDown() override { FreeConveyorPool(pool_); }

  standin::FaultScope faults_;
  ConveyorOptions options_;
  ConveyorPool pool_;
};

}  // namespace host_test
