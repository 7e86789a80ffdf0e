/*
 * Reads command lines one by one and answers them from a session that keeps the position, the
 * memory budget, the thread number and a counter between commands. RunUciSession readies the
 * device first and then feeds lines to Answer, which picks the handler and turns exceptions into
 * an info line. The position and the counter may each be absent: a refused position leaves none,
 * and the counter is built at the first count and dropped when the budget changes.
 */
#include "perft/uci_session.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "chess/fen_reader.h"
#include "chess/text_words.h"
#include "device/runtime.h"
#include "perft/divide_count.h"

namespace {

using Words = std::vector<std::string_view>;

// The words of `words` from `begin` to `end`, joined by single spaces.
std::string Join(const Words& words, std::size_t begin, std::size_t end) {
  // An empty range gives an empty text, which SetPosition relies on when nothing follows "moves".
  std::string text;
  for (std::size_t i = begin; i < end; ++i) {
    if (i > begin) text += ' ';
    text += words[i];
  }
  return text;
}

// UCI option names are compared without regard to case.
bool SameName(std::string_view a, std::string_view b) {
  // Given both ends, std::equal also refuses names of different length. The casts are needed
  // because tolower is undefined for negative char values.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) ==
           std::tolower(static_cast<unsigned char>(y));
  });
}

class UciSession {
 public:
  // The device must be ready before this runs, since DefaultBudget is called here even when
  // --memory was given. hardware_concurrency may return 0 when it cannot tell, hence the minimum
  // of 1.
  UciSession(const PerftOptions& options, std::ostream& out, std::ostream& log)
      : options_(options), out_(out), log_(log), position_(ReadPosition("startpos")),
        memory_mib_(options.memory_mib.value_or(DefaultBudget() >> 20)),
        threads_(options.threads.value_or(std::max(1u, std::thread::hardware_concurrency()))) {}

  // Carries out one command line; false once it says quit.
  bool Answer(std::string_view line) {
    // The words are views, so they must not outlive this call: the caller reuses the buffer for
    // the next line.
    const Words words = SplitWords(line);
    if (words.empty()) return true;
    const std::string_view command = words[0];
    if (command == "quit") return false;
    try {
      if (command == "uci") {
        Identify();
      } else if (command == "isready") {
        out_ << "readyok" << std::endl;
      } else if (command == "ucinewgame") {
        // Only the position goes back; the counter and the options stay as they are.
        position_ = ReadPosition("startpos");
      } else if (command == "position") {
        SetPosition(words);
      } else if (command == "go") {
        GoPerft(words);
      } else if (command == "setoption") {
        SetOption(words);
      } else {
        throw std::runtime_error("unknown command: '" + Join(words, 0, words.size()) + "'");
      }
    } catch (const std::exception& error) {
      out_ << "info string " << error.what() << std::endl;
    }
    return true;
  }

 private:
  void Identify() {
    // The defaults shown are the values now in force, so a second uci after setoption reports the
    // changed numbers.
    out_ << "id name varnock-perft\n"
         << "id author the Varnock developers\n"
         << "option name Threads type spin default " << threads_ << " min 1 max " << kMaxThreads
         << "\n"
         << "option name Memory type spin default " << memory_mib_ << " min 1 max " << kMaxMemoryMib
         << "\n"
         << "uciok" << std::endl;
  }

  // position startpos|fen FEN [moves M...]
  void SetPosition(const Words& words) {
    // Whatever goes wrong, no stale position is left to count.
    position_.reset();
    // Without "moves" the search ends at words.end(), and fen_end is the number of words. In
    // "position startpos moves e2e4" it is 2, the only value accepted after startpos, so stray
    // words in between are refused.
    const auto moves = std::find(words.begin(), words.end(), "moves");
    const std::size_t fen_end = static_cast<std::size_t>(moves - words.begin());
    std::string fen;
    if (words.size() > 1 && words[1] == "startpos" && fen_end == 2)
      fen = "startpos";
    else if (words.size() > 1 && words[1] == "fen")
      fen = Join(words, 2, fen_end);
    else
      throw std::runtime_error(
          "position: expected 'startpos' or 'fen FEN', then 'moves ...', got '" +
          Join(words, 1, words.size()) + "'");
    const std::string played = moves == words.end() ? "" : Join(words, fen_end + 1, words.size());
    try {
      // Assigned only when both the FEN and all the moves were accepted; otherwise the position
      // stays empty after the reset above.
      position_ = PlayMoves(ReadPosition(fen), played);
    } catch (const std::exception& error) {
      throw std::runtime_error(std::string("position: ") + error.what());
    }
  }

  // go perft N
  void GoPerft(const Words& words) {
    if (words.size() != 3 || words[1] != "perft")
      throw std::runtime_error("go: expected 'go perft N', got '" + Join(words, 0, words.size()) +
                               "'");
    const int depth = static_cast<int>(ReadNumber(
        "go perft", words[2], "a number of plies from 0 to " + std::to_string(kMaxPerftDepth), 0,
        kMaxPerftDepth));
    if (!position_) throw std::runtime_error("go perft: no position, the last one was refused");
    // Built late so that a setoption Memory sent before the first count takes effect without a
    // counter being made twice. Later counts reuse it. The shift turns MiB into bytes: 1024
    // becomes 1073741824.
    if (!counter_) counter_.emplace(memory_mib_ << 20, options_.merge, log_);
    const Divide divide = counter_->Count(*position_, depth);
    // Counted whole before a line is written: a count that fails leaves only
    // its info line.
    std::string text;
    for (const auto& [move, count] : divide.moves)
      text += move + ": " + PathCountText(count) + "\n";
    // The text ends its last move line itself, so the first line break here makes the empty line
    // before the total, and the std::endl after the total's own line break makes the one behind
    // it.
    out_ << text << "\nNodes searched: " << PathCountText(divide.total) << "\n" << std::endl;
  }

  // setoption name Threads|Memory value N
  void SetOption(const Words& words) {
    // In "setoption name Memory value 2048" the word "value" has index 3, and 3 + 2 equals the 5
    // words. Without "value" name_end is the word count and the sum cannot match, so the command
    // is refused; so is one with no number or several behind it.
    const auto value = std::find(words.begin(), words.end(), "value");
    const std::size_t name_end = static_cast<std::size_t>(value - words.begin());
    if (words.size() < 3 || words[1] != "name" || name_end + 2 != words.size())
      throw std::runtime_error("setoption: expected 'setoption name NAME value N', got '" +
                               Join(words, 0, words.size()) + "'");
    const std::string name = Join(words, 2, name_end);
    const std::string_view text = words.back();
    if (SameName(name, "Memory")) {
      // A bad number throws before anything changes, so the old budget and counter stay in use.
      // After a good one the counter has to go, as it was built with the old budget.
      memory_mib_ =
          ReadNumber("setoption Memory", text, "a positive number of MiB", 1, kMaxMemoryMib);
      counter_.reset();
    } else if (SameName(name, "Threads")) {
      const auto threads = static_cast<unsigned>(
          ReadNumber("setoption Threads", text, "a positive number of threads", 1, kMaxThreads));
      // The stand-in starts its workers once, at the first count.
      if (gpu::SetWorkerThreads(threads) != gpu::kSuccess)
        throw std::runtime_error("setoption Threads: the kernels run on " +
                                 std::to_string(threads_) +
                                 " threads already, which cannot change once counting began");
      // Stored only once the runtime accepted it, so that the message above and the uci answer
      // name the number really in use.
      threads_ = threads;
    } else {
      throw std::runtime_error("setoption: no option '" + name + "' (Threads, Memory)");
    }
  }

  static constexpr std::uint64_t kMaxThreads = 4096;

  const PerftOptions& options_;
  std::ostream& out_;
  std::ostream& log_;
  std::optional<Position> position_;
  std::uint64_t memory_mib_;
  unsigned threads_;
  // Empty before the first count and after each accepted setoption Memory.
  std::optional<DivideCounter> counter_;
};

}  // namespace

void RunUciSession(const PerftOptions& options, std::istream& in, std::ostream& out,
                   std::ostream& log) {
  // Comes before the session, whose constructor asks for the default budget.
  ReadyDevice(options.device.value_or(0), options.threads);
  UciSession session(options, out, log);
  std::string line;
  // The body is empty because Answer does the work in the condition; a failed read ends the loop
  // before Answer sees the line.
  while (std::getline(in, line) && session.Answer(line)) {
  }
}
