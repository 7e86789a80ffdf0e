#include "benchmark/run_sequence.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>
#include <system_error>

#include "benchmark/conveyor_pool.h"
#include "benchmark/output_path.h"
#include "benchmark/result_table.h"
#include "benchmark/scenario_runner.h"
#include "chess/lookup_tables.h"
#include "platform/utf8_path.h"

namespace {

// Standard output when `out` is empty, else `file` opened on `out` (created
// or truncated) after its missing parent directories are made. Binary, so
// that every system writes LF line ends.
std::ostream& OpenOutput(const std::string& out, std::ofstream& file) {
  if (out.empty()) return std::cout;
  const std::string directory = SplitOutputPath(out).directory;
  if (!directory.empty()) {
    std::error_code error;
    std::filesystem::create_directories(Utf8Path(directory), error);
    if (error)
      throw std::runtime_error("create_directories: " + error.message() + ": " + directory);
  }
  file.open(Utf8Path(out), std::ios::out | std::ios::trunc | std::ios::binary);
  if (!file) throw std::runtime_error("failed to open conveyor output");
  return file;
}

// A table that cannot be written is a failed run, not a silent one.
void FlushOutput(std::ostream& output) {
  if (!output.flush()) throw std::runtime_error("failed to write conveyor output");
}

}  // namespace

void RunAll(const ConveyorOptions& options, std::span<const CorpusEntry> corpus) {
  BuildLookupTables();
  std::ofstream file;
  std::ostream& output = OpenOutput(options.out, file);
  ConveyorPool pool = AllocateConveyorPool(options);
  WriteResultHeader(output);

  bool selected = false;
  for (const CorpusEntry& entry : corpus) {
    if (!SelectsEntry(options.scenario, entry)) continue;
    if (!IsAcceptedRootStatus(entry.root_status)) {
      throw std::runtime_error("unsupported conveyor root status");
    }
    RunScenario(options, entry, pool, output);
    FlushOutput(output);
    selected = true;
  }

  FreeConveyorPool(pool);
  if (!selected) throw std::runtime_error("unknown scenario: " + options.scenario);
  FlushOutput(output);
  if (file.is_open()) {
    file.close();
    if (!file) throw std::runtime_error("failed to write conveyor output");
  }
}
