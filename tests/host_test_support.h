// Shared pieces of the run-driver tests: exception messages, result rows read
// back from text, and a pool that lives for one test.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "device/cpu/fault_injection.h"
#include "host/conveyor_pool.h"

namespace host_test {

// The message of the exception `action` throws, or "(no error)".
inline std::string ErrorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const std::exception& error) {
    return error.what();
  }
  return "(no error)";
}

inline std::string DeviceMessage(const std::string& step, gpu::Error code) {
  return step + ": " + gpu::ErrorString(code);
}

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

// A pool allocated for one test with the fixture's options, under a fresh
// fault scope. The device reports plenty of free memory, so the reserve
// rule never depends on the machine the tests run on.
class PoolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    standin::SetMemoryInfo(std::size_t{64} << 30, std::size_t{64} << 30);
    pool_ = AllocateConveyorPool(options_);
  }
  void TearDown() override { FreeConveyorPool(pool_); }

  standin::FaultScope faults_;
  ConveyorOptions options_;
  ConveyorPool pool_;
};

}  // namespace host_test
