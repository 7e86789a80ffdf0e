#include "perft/perft_run.h"

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "chess/fen_reader.h"
#include "chess/lookup_tables.h"
#include "chess/uci_move.h"
#include "device/runtime.h"
#include "host/device_error.h"
#include "host/subtree_count.h"

namespace {

using Clock = std::chrono::steady_clock;

// Half of what the device reports free: room for the rest of the system.
std::uint64_t DefaultBudget() {
  std::size_t free_bytes = 0, total_bytes = 0;
  CheckDevice(gpu::MemGetInfo(&free_bytes, &total_bytes), "query device memory");
  return free_bytes / 2;
}

// The position after `moves`, each checked against the legal moves.
Position PlayMoves(SubtreeCounter& counter, Position position, const std::string& moves) {
  for (const std::string& move : SplitMoves(moves)) {
    if (!IsUciMoveText(move)) throw std::runtime_error("malformed move in MOVES: '" + move + "'");
    const std::vector<Position> children = counter.Children(position);
    const auto played = std::find_if(children.begin(), children.end(), [&](const Position& c) {
      return UciMoveText(position, c) == move;
    });
    if (played == children.end())
      throw std::runtime_error("illegal move in MOVES: '" + move + "'");
    position = *played;
  }
  return position;
}

std::string Fixed(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

// Nodes per second with a unit: 1.23 G.
std::string Rate(double nodes_per_second) {
  const char* units[] = {"", "k", "M", "G", "T"};
  int unit = 0;
  for (; nodes_per_second >= 1000 && unit < 4; ++unit) nodes_per_second /= 1000;
  return Fixed(nodes_per_second, 2) + " " + units[unit];
}

double Seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

std::uint64_t PeakResidentMiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<std::uint64_t>(usage.ru_maxrss) / 1024;  // KiB on Linux
}

// Redraws one line on a terminal, at most five times a second.
class ProgressLine {
 public:
  ProgressLine(std::ostream& log, bool enabled, Clock::time_point start)
      : log_(log), enabled_(enabled), start_(start) {}

  void Show(double share, PathCount nodes_so_far) {
    if (!enabled_ || Seconds(last_) < 0.2) return;
    last_ = Clock::now();
    const double elapsed = Seconds(start_);
    const double left = share > 0 ? elapsed * (1 - share) / share : 0;
    log_ << "\r" << Fixed(100 * share, 1) << "% done, "
         << Rate(static_cast<double>(nodes_so_far) / elapsed) << "nodes/s, "
         << Fixed(elapsed, 1) << " s elapsed, about " << Fixed(left, 1) << " s left\x1b[K"
         << std::flush;
    shown_ = true;
  }

  void Clear() {
    if (shown_) log_ << "\r\x1b[K" << std::flush;
  }

 private:
  std::ostream& log_;
  bool enabled_;
  Clock::time_point start_;
  Clock::time_point last_{};
  bool shown_ = false;
};

}  // namespace

void RunPerft(const PerftOptions& options, std::ostream& out, std::ostream& log,
              bool log_is_terminal) {
  const Position start = ReadPosition(options.fen);
  CheckDevice(gpu::SetDevice(options.device), "select device");
  if (options.threads)
    CheckDevice(gpu::SetWorkerThreads(*options.threads), "set worker threads");
  BuildLookupTables(UploadFailure::Throw);
  const std::uint64_t budget =
      options.memory_mib ? *options.memory_mib << 20 : DefaultBudget();
  SubtreeCounter counter(budget, std::max(1, options.depth - 1));
  const Position root = PlayMoves(counter, start, options.moves);

  const Clock::time_point started = Clock::now();
  std::vector<std::pair<std::string, PathCount>> divide;
  PathCount total = options.depth == 0 ? 1 : 0;
  if (options.depth > 0) {
    const std::vector<Position> children = counter.Children(root);
    ProgressLine progress(log, log_is_terminal, started);
    for (std::size_t i = 0; i < children.size(); ++i) {
      const PathCount count = counter.Count(children[i], options.depth - 1, [&](double share) {
        progress.Show((static_cast<double>(i) + share) / static_cast<double>(children.size()),
                      total);
      });
      divide.emplace_back(UciMoveText(root, children[i]), count);
      total += count;
    }
    progress.Clear();
  }
  const double seconds = Seconds(started);

  std::sort(divide.begin(), divide.end());
  std::string text;
  for (const auto& [move, count] : divide) text += move + " " + PathCountText(count) + "\n";
  text += '\n';
  text += PathCountText(total);
  text += '\n';
  out << text << std::flush;
  if (!out) throw std::runtime_error("failed to write the counts");

  log << "nodes " << PathCountText(total) << ", " << Fixed(seconds, 3) << " s, "
      << Rate(seconds > 0 ? static_cast<double>(total) / seconds : 0) << "nodes/s, peak memory "
      << PeakResidentMiB() << " MiB (buffers " << (counter.BufferBytes() >> 20) << " MiB)"
      << std::endl;
}
