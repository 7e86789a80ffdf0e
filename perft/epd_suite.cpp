/*
 * Checks computed counts against the ones written in a suite file. ReadEpdSuite reads and checks
 * the whole stream first, so a malformed last line stops the run before any counting starts.
 * RunEpdSuite then passes the positions in file order to one DivideCounter shared by the suite.
 * ReadEpdLine leaves the counts sorted by depth, and RunEpdSuite relies on that order both to stop
 * at the depth limit and to name the depths that held.
 */
#include "perft/epd_suite.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <stdexcept>
#include <string_view>

#include "chess/fen_reader.h"
#include "chess/text_words.h"
#include "perft/divide_count.h"

namespace {

// The result is a view into `text`, so the caller's string must outlive it. '\r' is trimmed
// because std::getline leaves it on lines that end in CRLF.
std::string_view Trimmed(std::string_view text) {
  const std::size_t begin = text.find_first_not_of(" \t\r");
  if (begin == std::string_view::npos) return {};
  return text.substr(begin, text.find_last_not_of(" \t\r") - begin + 1);
}

// One line that holds a position: the FEN, then ";Dn count" fields.
EpdPosition ReadEpdLine(std::string_view line) {
  EpdPosition entry;
  const std::size_t first_field = line.find(';');
  // Without a ';', first_field is npos: the whole line is taken as the FEN, the loop below does
  // not run, and the check for empty counts reports the line.
  entry.fen = Trimmed(line.substr(0, first_field));
  entry.position = ReadPosition(entry.fen);
  for (std::size_t start = first_field; start != std::string_view::npos;) {
    const std::size_t end = line.find(';', start + 1);
    // In "F ;D1 20 ;D2 400", start 2 and end 9 give the six characters "D1 20 ". For the last
    // field end is npos, the length wraps to a huge number, and substr cuts it at the end of the
    // line.
    const std::string_view field = Trimmed(line.substr(start + 1, end - start - 1));
    start = end;
    // A ';' that ends the line closes the last field.
    if (field.empty() && end == std::string_view::npos) break;
    const std::vector<std::string_view> words = SplitWords(field);
    if (words.size() != 2 || words[0].size() < 2 || words[0][0] != 'D')
      throw std::runtime_error("field '" + std::string(field) + "': expected 'Dn count'");
    const std::string depth_name = "field '" + std::string(field) + "'";
    const int depth = static_cast<int>(
        ReadNumber(depth_name, words[0].substr(1),
                   "a depth from 1 to " + std::to_string(kMaxPerftDepth), 1, kMaxPerftDepth));
    // Zero is a valid count: a mated or stalemated side has no move at depth 1.
    const std::uint64_t count =
        ReadNumber(depth_name, words[1], "a count", 0, std::numeric_limits<std::uint64_t>::max());
    const bool repeated = std::any_of(entry.counts.begin(), entry.counts.end(),
                                      [&](const auto& known) { return known.first == depth; });
    if (repeated) throw std::runtime_error("D" + std::to_string(depth) + " is given twice");
    entry.counts.emplace_back(depth, count);
  }
  if (entry.counts.empty()) throw std::runtime_error("no ';Dn count' field after the FEN");
  // Fields may stand in any order on the line. Depths are unique by now, so the pairs sort by
  // depth alone.
  std::sort(entry.counts.begin(), entry.counts.end());
  return entry;
}

// "D1 D2 D3": the first `n` depths of `counts`.
std::string Depths(const std::vector<std::pair<int, std::uint64_t>>& counts, std::size_t n) {
  // `n` must not exceed counts.size(). Depths 1, 2 and 4 with n = 2 give "D1 D2".
  std::string text;
  for (std::size_t i = 0; i < n; ++i) text += (i ? " D" : "D") + std::to_string(counts[i].first);
  return text;
}

}  // namespace

std::vector<EpdPosition> ReadEpdSuite(std::istream& in, const std::string& name) {
  std::vector<EpdPosition> suite;
  std::string line;
  // `number` also advances on skipped lines, so messages and results give the line as an editor
  // shows it.
  for (int number = 1; std::getline(in, line); ++number) {
    const std::string_view text = Trimmed(line);
    if (text.empty() || text[0] == '#') continue;
    try {
      suite.push_back(ReadEpdLine(text));
    } catch (const std::exception& error) {
      // ReadEpdLine does not know where its line came from; the file name and line number are put
      // in front here.
      throw std::runtime_error(name + " line " + std::to_string(number) + ": " + error.what());
    }
    suite.back().line = number;
  }
  // getline stops the same way at the end and on a read failure. This test comes before the empty
  // check so that a failed read is not reported as a file without positions.
  if (in.bad()) throw std::runtime_error("cannot read " + name + ": " + std::strerror(errno));
  if (suite.empty()) throw std::runtime_error(name + " holds no position");
  return suite;
}

bool RunEpdSuite(const PerftOptions& options, std::ostream& out, std::ostream& log) {
  std::ifstream file(options.epd_file);
  if (!file)
    throw std::runtime_error("cannot open " + options.epd_file + ": " + std::strerror(errno));
  const std::vector<EpdPosition> suite = ReadEpdSuite(file, options.epd_file);
  ReadyDevice(options.device.value_or(0), options.threads);
  // --memory is in MiB and the shift makes it bytes: 512 becomes 536870912.
  DivideCounter counter(options.memory_mib ? *options.memory_mib << 20 : DefaultBudget(),
                        options.merge, log);
  const int max_depth = options.max_depth.value_or(kMaxPerftDepth);
  const auto started = std::chrono::steady_clock::now();
  int differing = 0, counts_checked = 0;
  PathCount nodes = 0;
  for (const EpdPosition& entry : suite) {
    std::size_t checked = 0;
    std::string verdict;  // empty while every count holds
    for (const auto& [depth, expected] : entry.counts) {
      // Leaving the loop here is right only because the depths ascend.
      if (depth > max_depth) break;
      const PathCount counted = counter.Count(entry.position, depth).total;
      ++checked;
      ++counts_checked;
      nodes += counted;
      if (counted != expected) {
        ++differing;
        // Appended piece by piece: g++ 12 at -O3 warns (-Wrestrict) on a
        // literal plus a string temporary, and on assigning a literal.
        verdict += "D";
        verdict += std::to_string(depth);
        verdict += " differs: expected ";
        verdict += std::to_string(expected);
        verdict += ", counted ";
        verdict += PathCountText(counted);
        // `checked` already includes the differing depth, so the ones that held are the first
        // checked - 1. If D3 fails after D1 and D2, the line ends in "(D1 D2 ok)".
        if (checked > 1) {
          verdict += " (";
          verdict += Depths(entry.counts, checked - 1);
          verdict += " ok)";
        }
        // Deeper counts are skipped, so `differing` grows by at most one per position and the
        // summary can subtract it from the suite's size.
        break;
      }
    }
    // A position whose depths all exceed the limit, such as a lone D5 under --max-depth 4, prints
    // "no depth up to 4" and falls among the ok ones in the summary.
    if (verdict.empty()) {
      verdict += checked == 0 ? "no depth up to " : "ok ";
      verdict += checked == 0 ? std::to_string(max_depth) : Depths(entry.counts, checked);
    }
    out << "line " << entry.line << ": " << verdict << ": " << entry.fen << std::endl;
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  char time[32];
  std::snprintf(time, sizeof time, "%.2f", seconds);
  out << "positions " << suite.size() << ": " << suite.size() - differing << " ok, " << differing
      << " differ; " << counts_checked << " counts, nodes " << PathCountText(nodes) << ", " << time
      << " s" << std::endl;
  // A stream's failure state sticks, so one test here also catches a failed write of an earlier
  // line.
  if (!out) throw std::runtime_error("failed to write the results");
  return differing == 0;
}
