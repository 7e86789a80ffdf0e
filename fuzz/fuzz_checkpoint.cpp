// Checkpoint files as varnock-perft reads them back: anything is either
// refused with a message or read into a checkpoint that writes back to
// text that reads the same. An input whose first byte is odd is sealed with
// its checksum first, so that the reader's lines are fuzzed too.
#include <cstdint>
#include <stdexcept>
#include <string>

#include "fuzz/fuzz_arguments.h"
#include "perft/checkpoint.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string body(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::string text = data[0] % 2 == 1 ? SealCheckpointText(body) : body;
  Checkpoint checkpoint;
  try {
    checkpoint = ParseCheckpoint(text, "f");
  } catch (const std::runtime_error& error) {
    Require(std::string(error.what()).rfind("checkpoint f is damaged (", 0) == 0);
    return 0;
  }
  const Checkpoint again = ParseCheckpoint(CheckpointText(checkpoint), "f");
  Require(again.count == checkpoint.count && again.units == checkpoint.units &&
          again.cut == checkpoint.cut && again.finished == checkpoint.finished);
  for (const auto& [unit, counts] : checkpoint.finished)
    Require(unit < checkpoint.units && counts.size() == checkpoint.count.root_moves.size());
  return 0;
}
