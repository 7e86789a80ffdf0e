/*
 * Turns checkpoints into sealed text and back, and moves that text to and from disk. A write goes
 * from CheckpointText through WriteAll into a temporary file that replaces the old one once
 * flushed; a read goes from ReadAll to ParseCheckpoint, which checks the checksum before it
 * interprets a line. ParseCheckpoint expects the lines in the order CheckpointText writes them, so
 * the two must change together. Messages for system failures take their reason from errno, which
 * must be read before another call can overwrite it.
 */
#include "perft/checkpoint.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <stdexcept>

#include "perft/system_file.h"

namespace {

// FNV-1a, 64 bits: enough to tell a damaged file from a whole one.
std::uint64_t Checksum(const std::string& text) {
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  for (const char c : text) {
    // The cast keeps a byte of 0x80 or more from sign-extending into the upper bits, so the sum is
    // the same whether char is signed or not.
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3ULL;
  }
  return hash;
}

std::string Hex(std::uint64_t value) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
  return text;
}

std::runtime_error Damaged(const std::string& path, const std::string& why) {
  return std::runtime_error("checkpoint " + path + " is damaged (" + why +
                            "): remove it to count from the start");
}

// Reads the lines of a checkpoint in order, each "<name> <value>".
class LineReader {
 public:
  LineReader(const std::string& body, const std::string& path) : in_(body), path_(path) {}

  // The value of the next line, which must be named `name`.
  std::string Value(const std::string& name) {
    std::string line;
    if (!std::getline(in_, line)) throw Damaged(path_, "it ends before its " + name + " line");
    ++number_;
    // The added space keeps "unit" from matching a "units" line. A bare name with nothing after it
    // also passes and gives an empty value, as does "moves " for a count without moves.
    if (line.rfind(name + " ", 0) != 0 && line != name)
      throw Damaged(path_, "line " + std::to_string(number_) + " is not its " + name + " line");
    return line.size() > name.size() ? line.substr(name.size() + 1) : std::string();
  }

  bool AtEnd() { return in_.peek() == std::char_traits<char>::eof(); }
  int LineNumber() const { return number_; }

 private:
  std::istringstream in_;
  const std::string& path_;
  int number_ = 0;
};

// Decimal numbers separated by single spaces, at most `most` each.
std::vector<PathCount> ReadNumbers(const std::string& text, PathCount most, const std::string& path,
                                   int line) {
  std::vector<PathCount> numbers;
  std::size_t at = 0;
  // The bound includes text.size() so that an empty text, or one ending in a space, meets an empty
  // number and throws. The result therefore holds at least one number.
  while (at <= text.size()) {
    const std::size_t end = std::min(text.find(' ', at), text.size());
    if (end == at) throw Damaged(path, "line " + std::to_string(line) + " does not read");
    PathCount value = 0;
    for (std::size_t i = at; i < end; ++i) {
      const char c = text[i];
      // Tests value * 10 + digit > most before computing it. With most 1000 and value 100, the
      // digit 0 compares 100 > 100 and 1000 reads; the digit 1 compares 100 > 999 / 10 = 99 and
      // 1001 is refused.
      if (c < '0' || c > '9' || value > (most - static_cast<unsigned>(c - '0')) / 10)
        throw Damaged(path, "line " + std::to_string(line) + " does not read");
      value = value * 10 + static_cast<unsigned>(c - '0');
    }
    numbers.push_back(value);
    at = end + 1;
  }
  return numbers;
}

std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

std::runtime_error Unwritable(const std::string& path) {
  return std::runtime_error("cannot write checkpoint " + path + ": " + std::strerror(errno));
}

void WriteAll(int fd, const std::string& text, const std::string& path) {
  for (std::size_t at = 0; at < text.size();) {
    const std::int64_t written = system_file::WriteSome(fd, text.data() + at, text.size() - at);
    if (written < 0) throw Unwritable(path);
    at += static_cast<std::size_t>(written);
  }
}

// The whole of the open file `fd`, refused unread past `most_bytes` or when
// it is not a regular file: a device or a pipe could be read without end.
std::string ReadAll(int fd, const std::string& path, std::uint64_t most_bytes) {
  const auto unreadable = [&path] {
    return std::runtime_error("cannot read checkpoint " + path + ": " + std::strerror(errno));
  };
  std::uint64_t size = 0;
  if (!system_file::RegularFileSize(fd, size)) {
    // A false return with errno at 0 means that the query itself worked but the file is not a
    // regular one.
    if (errno != 0) throw unreadable();
    throw std::runtime_error("checkpoint " + path + " is not a regular file");
  }
  const auto too_long = [&] {
    return std::runtime_error(
        "checkpoint " + path + " is longer than any checkpoint of this count (" +
        std::to_string(size) + " bytes, at most " + std::to_string(most_bytes) + ")");
  };
  if (size > most_bytes) throw too_long();
  // One byte more than the size tells a file that grew since.
  std::string text(static_cast<std::size_t>(size) + 1, '\0');
  std::size_t at = 0;
  // `done` starts at 1 only to enter the loop, which ends at a read of 0 bytes or a full buffer.
  // For 100 bytes the buffer holds 101: filling it means the file grew, while a file that shrank
  // is cut to what was read and left to the checksum.
  for (std::int64_t done = 1; done > 0 && at < text.size(); at += static_cast<std::size_t>(done)) {
    done = system_file::ReadSome(fd, text.data() + at, text.size() - at);
    if (done < 0) throw unreadable();
  }
  if (at > size) throw too_long();
  text.resize(at);
  return text;
}

}  // namespace

std::string DescribeCount(const CountIdentity& count) {
  return "depth " + std::to_string(count.depth) + " of '" + count.fen + "' after '" +
         count.moves + "', " + (count.merged ? "merged" : "not merged");
}

std::string CheckpointText(const Checkpoint& checkpoint) {
  std::string text;
  const auto line = [&text](const std::string& name, const std::string& value) {
    text.append(name).append(" ").append(value).append("\n");
  };
  line("varnock-perft", "checkpoint 2");
  line("fen", checkpoint.count.fen);
  line("moves", checkpoint.count.moves);
  line("depth", std::to_string(checkpoint.count.depth));
  line("counter", checkpoint.count.merged ? "merged" : "unmerged");
  std::string moves;
  for (const std::string& move : checkpoint.count.root_moves)
    moves.append(moves.empty() ? "" : " ").append(move);
  line("roots", moves);
  line("units", std::to_string(checkpoint.units));
  line("cut", std::to_string(checkpoint.cut));
  // The map yields units in ascending order, so equal checkpoints give equal text. Unit 3 with
  // counts 20 and 400 becomes "unit 3 20 400".
  for (const auto& [unit, counts] : checkpoint.finished) {
    std::string numbers = std::to_string(unit);
    for (const PathCount count : counts) numbers.append(" ").append(PathCountText(count));
    line("unit", numbers);
  }
  return SealCheckpointText(text);
}

std::string SealCheckpointText(const std::string& body) {
  return body + "checksum " + Hex(Checksum(body)) + "\n";
}

Checkpoint ParseCheckpoint(const std::string& text, const std::string& path) {
  // The checksum line is last; everything before it is what it sums.
  const std::size_t last = text.rfind("checksum ");
  if (last == std::string::npos || (last > 0 && text[last - 1] != '\n'))
    throw Damaged(path, "it has no checksum line, so it may be cut short");
  const std::string body = text.substr(0, last);
  // Sealing the body again and comparing whole texts checks the digits, the final newline and the
  // absence of trailing text in one step.
  if (text != SealCheckpointText(body))
    throw Damaged(path, "its checksum does not match its contents");

  LineReader lines(body, path);
  // Version 1 cut merged counts into units by another hash: its units are
  // not this version's.
  if (lines.Value("varnock-perft") != "checkpoint 2")
    throw Damaged(path, "it is not a varnock-perft checkpoint of this version");
  Checkpoint checkpoint;
  checkpoint.count.fen = lines.Value("fen");
  checkpoint.count.moves = lines.Value("moves");
  const auto number = [&](const std::string& name, PathCount most) {
    const std::vector<PathCount> values = ReadNumbers(lines.Value(name), most, path,
                                                      lines.LineNumber());
    if (values.size() != 1) throw Damaged(path, "its " + name + " line does not read");
    return values[0];
  };
  checkpoint.count.depth = static_cast<int>(number("depth", 1000).Low());
  const std::string counter = lines.Value("counter");
  if (counter != "merged" && counter != "unmerged")
    throw Damaged(path, "its counter line does not read");
  checkpoint.count.merged = counter == "merged";
  checkpoint.count.root_moves = Words(lines.Value("roots"));
  checkpoint.units = static_cast<std::uint32_t>(number("units", 0xFFFFFFFFu).Low());
  const std::string cut = lines.Value("cut");
  // "-1" needs its own case because ReadNumbers refuses a minus sign.
  checkpoint.cut =
      cut == "-1" ? -1
                  : static_cast<int>(ReadNumbers(cut, 1000, path, lines.LineNumber())[0].Low());
  const PathCount most = PathCount::Max();
  while (!lines.AtEnd()) {
    const std::vector<PathCount> values =
        ReadNumbers(lines.Value("unit"), most, path, lines.LineNumber());
    // A unit line holds the unit's index and one count per root move: 21 numbers for 20 moves. The
    // index is checked against `units` before it is narrowed to 32 bits, and emplace reports false
    // for a unit already listed, so a duplicate is refused.
    if (values.size() != checkpoint.count.root_moves.size() + 1 || values[0] >= checkpoint.units ||
        !checkpoint.finished.emplace(static_cast<std::uint32_t>(values[0].Low()),
                                     std::vector<PathCount>(values.begin() + 1, values.end()))
             .second)
      throw Damaged(path, "line " + std::to_string(lines.LineNumber()) + " is not a unit's counts");
  }
  return checkpoint;
}

std::uint64_t LongestCheckpointText(const CountIdentity& count, std::uint32_t units) {
  const Checkpoint empty{count, units, 1000, {}};
  // No position has more than 218 moves: a root move's count has at most
  // the digits of 218^(depth - 1).
  const auto digits =
      static_cast<std::uint64_t>(std::max(0, count.depth - 1) * std::log10(218.0)) + 1;
  // At depth 3 the digits are 2 * 2.338 = 4.68, cut to 4, plus 1: 5, as in 218^2 = 47524. At great
  // depths the width of the largest PathCount is the cap.
  const std::uint64_t widest_count =
      std::min<std::uint64_t>(digits, PathCountText(PathCount::Max()).size());
  // Each count takes a space besides its digits. With 1000 units, 20 root moves and 5 digits, a
  // line is at most 6 + 4 + 20 * 6 = 130 bytes.
  const std::uint64_t unit_line = std::string("unit \n").size() + std::to_string(units).size() +
                                  count.root_moves.size() * (1 + widest_count);
  return CheckpointText(empty).size() + std::uint64_t{units} * unit_line;
}

std::optional<Checkpoint> ReadCheckpoint(const std::string& path, std::uint64_t most_bytes) {
  const int fd = system_file::OpenToRead(path);
  if (fd < 0) {
    // Only a missing file gives nothing; any other failure throws, so a checkpoint that cannot be
    // opened is not mistaken for a fresh start.
    if (errno == ENOENT) return std::nullopt;
    throw std::runtime_error("cannot read checkpoint " + path + ": " + std::strerror(errno));
  }
  std::string text;
  try {
    text = ReadAll(fd, path, most_bytes);
  } catch (...) {
    system_file::Close(fd);
    throw;
  }
  system_file::Close(fd);
  return ParseCheckpoint(text, path);
}

void WriteCheckpoint(const std::string& path, const Checkpoint& checkpoint) {
  const std::string temporary = path + ".new";
  const int fd = system_file::CreateToWrite(temporary);
  if (fd < 0)
    throw std::runtime_error("cannot write checkpoint " + path + ": " + temporary + ": " +
                             std::strerror(errno));
  try {
    WriteAll(fd, CheckpointText(checkpoint), path);
    // Without the flush the rename could reach the disk ahead of the contents.
    if (!system_file::FlushToDisk(fd)) throw Unwritable(path);
  } catch (...) {
    system_file::Close(fd);
    system_file::Remove(temporary);
    throw;
  }
  // A failed close skips the rename, which leaves the old checkpoint in place.
  if (!system_file::Close(fd) || !system_file::ReplaceWith(temporary, path)) {
    // Built before Remove, which may change errno.
    const std::runtime_error failure = Unwritable(path);
    system_file::Remove(temporary);
    throw failure;
  }
}
