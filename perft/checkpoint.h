// A checkpoint of a varnock-perft count: which count it is and the paths
// of each work unit finished so far, kept in a text file with a checksum
// that every write replaces whole.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "counting/path_counter.h"

// What identifies a count: a checkpoint serves only a count that matches.
struct CountIdentity {
  std::string fen;    // as given
  std::string moves;  // as given
  int depth = 0;
  bool merged = true;
  std::vector<std::string> root_moves;  // in the order of the unit counts

  bool operator==(const CountIdentity&) const = default;
};

struct Checkpoint {
  CountIdentity count;
  std::uint32_t units = 0;
  int cut = -1;  // plies below the root moves the units were cut at; -1 until known
  std::map<std::uint32_t, std::vector<PathCount>> finished;  // paths per root move
};

// The file's text, its checksum line last.
std::string CheckpointText(const Checkpoint& checkpoint);

// `body` followed by the line of its checksum.
std::string SealCheckpointText(const std::string& body);

// Reads text written by CheckpointText. Throws std::runtime_error naming
// `path` and what is wrong when the text is damaged: truncated, a checksum
// that does not match, a line that does not read.
Checkpoint ParseCheckpoint(const std::string& text, const std::string& path);

// The longest text a checkpoint of `count` cut into at most `units` work
// units can have: every unit finished, every count as wide as its depth
// allows.
std::uint64_t LongestCheckpointText(const CountIdentity& count, std::uint32_t units);

// The checkpoint in `path`, or nothing when there is no such file. A path
// that is not a regular file, or a file longer than `most_bytes`, is
// refused before it is read.
std::optional<Checkpoint> ReadCheckpoint(const std::string& path, std::uint64_t most_bytes);

// Replaces `path` with the checkpoint: written in binary to PATH.new,
// flushed to the disk, then renamed over it, so that a crash at any moment leaves
// either the old file or the new one, whole.
void WriteCheckpoint(const std::string& path, const Checkpoint& checkpoint);

// A description of a count for messages: "depth 7 of 'startpos' after
// 'e2e4', merged".
std::string DescribeCount(const CountIdentity& count);
