/*
 * Finds where another engine's move generation departs from ours by comparing divides ever closer
 * to the fault. Each step of RunDivideDiff counts our divide, runs the engine through AskEngine on
 * the same FEN and moves, and compares the two; equal move lists with a differing count send the
 * walk one move deeper. Reached carries the walk's state between steps. Both divides must be
 * sorted by move text, ours by MakeDivide and the engine's by the map in ReadPerftreeOutput.
 */
#include "perft/divide_diff.h"

#include <algorithm>
#include <limits>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "chess/fen_reader.h"
#include "chess/fen_writer.h"
#include "chess/text_words.h"
#include "chess/uci_move.h"
#include "perft/engine_process.h"

namespace {

// "line N 'text': problem"
[[noreturn]] void BadLine(std::size_t number, std::string_view line, const std::string& problem) {
  throw std::runtime_error("line " + std::to_string(number) + " '" + std::string(line) +
                           "': " + problem);
}

// Where the walk stands: the game after the moves played from the FEN.
struct Reached {
  CountedPosition game;
  std::vector<std::string> moves;

  void Play(const std::string& move) {
    // PlayMoves throws on an illegal move before either field changes, so `game` stays the
    // position that `moves` leads to.
    game = game.After(PlayMoves(game.position, move));
    moves.push_back(move);
  }
};

// The moves joined by spaces, "-" for none.
std::string MoveList(const std::vector<std::string>& moves) {
  std::string text;
  for (const std::string& move : moves) text += (text.empty() ? "" : " ") + move;
  return text.empty() ? "-" : text;
}

// The moves one divide lists and the other does not.
std::vector<std::string> OnlyIn(const Divide& some, const Divide& other) {
  std::vector<std::string> moves;
  for (const auto& entry : some.moves) {
    // Compares the move alone: a move listed by both with different counts is not missing from
    // either.
    const auto same = [&](const auto& listed) { return listed.first == entry.first; };
    if (std::none_of(other.moves.begin(), other.moves.end(), same)) moves.push_back(entry.first);
  }
  return moves;
}

// The count `text` on line `number`, `line`; else the line is reported as
// `problem` ("'<text>' is <problem>").
PathCount ReadCount(std::size_t number, std::string_view line, std::string_view text,
                    const std::string& problem) {
  try {
    // Accepts 0 to 2^64 - 1. The exception is replaced by BadLine's so that the message names the
    // line it came from.
    return ReadNumber("count", text, "a number", 0, std::numeric_limits<std::uint64_t>::max());
  } catch (const std::exception&) {
    BadLine(number, line, "'" + std::string(text) + "' is " + problem);
  }
}

// The engine's divide for `call`; its failures are named as the engine's.
Divide AskEngine(const std::vector<std::string>& call, std::optional<unsigned> timeout_s) {
  std::string output;
  // Two separate try blocks tell an engine that failed to run from one that ran but printed
  // something unreadable.
  try {
    output = RunForOutput(call, timeout_s);
  } catch (const std::exception& error) {
    throw std::runtime_error(std::string("engine: ") + error.what());
  }
  try {
    return ReadPerftreeOutput(output);
  } catch (const std::exception& error) {
    throw std::runtime_error("engine: " + QuotedCommand(call) +
                             ": output does not read: " + error.what());
  }
}

}  // namespace

Divide ReadPerftreeOutput(std::string_view text) {
  std::vector<std::string_view> lines;
  // A final newline ends the last line without adding an empty one, and a carriage return before a
  // newline is dropped, so both line endings read alike.
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    start = end + 1;
  }
  Divide divide;
  // Besides catching duplicates, the map puts the moves in text order whatever order the engine
  // printed them in.
  std::map<std::string, PathCount> seen;
  std::size_t i = 0;
  for (; i < lines.size() && !lines[i].empty(); ++i) {
    const std::vector<std::string_view> words = SplitWords(lines[i]);
    if (words.size() != 2 || !IsUciMoveText(words[0]))
      BadLine(i + 1, lines[i], "expected '<move> <count>' or an empty line");
    const std::string move(words[0]);
    if (seen.count(move) != 0) BadLine(i + 1, lines[i], move + " is listed twice");
    seen[move] = ReadCount(i + 1, lines[i], words[1], "not a count");
    divide.total += seen[move];
  }
  if (i + 1 >= lines.size())
    throw std::runtime_error("the output ends before the empty line and the total (" +
                             std::to_string(lines.size()) + " lines)");
  const std::size_t total_line = i + 1;
  const std::string_view total_text = lines[total_line];
  const PathCount total = ReadCount(total_line + 1, total_text, total_text, "not the total");
  if (total != divide.total)
    BadLine(total_line + 1, total_text,
            "the total is not the sum of the counts, " + PathCountText(divide.total));
  // Further empty lines after the total are allowed.
  for (std::size_t rest = total_line + 1; rest < lines.size(); ++rest)
    if (!lines[rest].empty()) BadLine(rest + 1, lines[rest], "expected nothing after the total");
  divide.total = total;
  divide.moves.assign(seen.begin(), seen.end());
  return divide;
}

bool RunDivideDiff(const PerftOptions& options, std::ostream& out, std::ostream& log) {
  std::vector<std::string> command;
  try {
    command = SplitCommandLine(options.engine);
  } catch (const std::exception& error) {
    throw std::runtime_error(std::string("--diff: ") + error.what());
  }
  // The engine is given the FEN spelled out rather than the word "startpos".
  const std::string fen(options.fen == "startpos" ? kStartFen : options.fen);
  Reached reached{ReadCountedPosition(options.fen), {}};
  // Playing a move needs the lookup tables.
  ReadyDevice(options.device.value_or(0), options.threads);
  for (const std::string& move : SplitMoves(options.moves)) reached.Play(move);
  DivideCounter counter(options.memory_mib ? *options.memory_mib << 20 : DefaultBudget(),
                        options.merge, log);
  // Every move followed takes one ply off the depth, so the leaves stay equally far from the
  // start. The first depth is the greatest, so the counter built for it serves the whole walk.
  for (int depth = options.depth;; --depth) {
    const Divide ours = counter.Count(reached.game.position, depth);
    std::vector<std::string> call = command;
    call.push_back(std::to_string(depth));
    call.push_back(fen);
    // The guard keeps MoveList's "-" for no moves out of the engine's arguments; otherwise all
    // moves go as one argument.
    if (!reached.moves.empty()) call.push_back(MoveList(reached.moves));
    const Divide theirs = AskEngine(call, options.timeout_s);
    out << "depth " << depth << ", moves " << MoveList(reached.moves) << ": varnock-perft "
        << PathCountText(ours.total) << ", engine " << PathCountText(theirs.total);
    const std::vector<std::string> missing = OnlyIn(ours, theirs);
    const std::vector<std::string> added = OnlyIn(theirs, ours);
    // With equal move lists the entries pair up move by move, so the first mismatch is a count.
    // With unequal lists it may be an end iterator, so it is dereferenced only once both lists of
    // differences are empty.
    const auto differs = std::mismatch(ours.moves.begin(), ours.moves.end(), theirs.moves.begin(),
                                       theirs.moves.end());
    if (missing.empty() && added.empty() && differs.first == ours.moves.end()) {
      out << "; the divides agree" << std::endl;
      return true;
    }
    if (missing.empty() && added.empty()) {
      const auto& [move, count] = *differs.first;
      out << "; first differing move " << move << ": varnock-perft " << PathCountText(count)
          << ", engine " << PathCountText(differs.second->second) << std::endl;
      // At depth 1 there is no ply left to follow, so a differing count falls through to the
      // report, where both move lists print as "-".
      if (depth > 1) {
        reached.Play(move);
        continue;
      }
    } else {
      out << "; the move lists differ" << std::endl;
    }
    out << "path: " << MoveList(reached.moves) << "\nfen: " << FenText(reached.game)
        << "\nengine misses: " << MoveList(missing) << "\nengine adds: " << MoveList(added)
        << std::endl;
    return false;
  }
}
