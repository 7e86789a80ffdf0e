// Searches the magic records of the slider table and writes them as
// chess/magic_records.h:
//
//   varnock_magic_search > chess/magic_records.h
//
// Every rook square indexes 4,096 entries (shift 52) and every bishop square
// 512 (shift 55), but an occupancy reaches only the entries its square's
// mask subsets land on. The squares' ranges may therefore overlap as long as
// no entry is claimed with two different attack sets. The search has two
// steps:
//
// 1. Candidates. For every square and kind, try a fixed number of random
//    sparse magics, then climb from the best by flipping bits, and keep the
//    valid magics (no two occupancies with different attack sets on one
//    index) whose used indices are fewest or lie closest together.
// 2. Packing. Place the squares one by one, those with the most used
//    entries first; each takes the candidate and the lowest offset that fit
//    against the entries already placed and end the table earliest. Further
//    orders swap random neighbours of the best so far; the smallest table
//    is kept.
//
// Everything is driven by a seeded generator and fixed trial counts, so the
// same arguments always give the same records.
#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <string>
#include <vector>

#include "chess/attack_tables.h"
#include "chess/square_geometry.h"

namespace {

using square_geometry::Slider;

// splitmix64: small, fast and fully determined by its seed.
struct Rng {
  unsigned long long state;
  unsigned long long Next() {
    unsigned long long z = (state += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
  }
};

struct Options {
  unsigned long long seed = 1;
  long long rook_trials = 2'000'000;    // random magics tried per rook square
  long long bishop_trials = 2'000'000;  // and per bishop square
  long long climbs = 1'000'000;         // climbing steps per square
  int keep = 12;                        // candidates kept per square and criterion
  int orders = 100;                     // packing orders tried
};

// A valid magic with the entries it uses: (index, attack set), indices
// ascending.
struct Candidate {
  unsigned long long magic = 0;
  std::vector<std::pair<int, Bitboard>> entries;
  // Width of the used indices apart from the empty occupancy's, which every
  // magic sends to index 0: the lone entry fits in any gap, the rest is
  // what has to be packed.
  int Span() const { return entries.back().first - entries[entries.size() > 1].first + 1; }
};

struct SquareJob {
  Slider kind;
  int square;
  std::vector<Candidate> candidates;
};

// Climbs start from this many of the narrowest random candidates.
constexpr int kClimbStarts = 4;
constexpr int kAnySpan = 1 << 12;

int ShiftOf(Slider kind) { return kind == Slider::Rook ? kRookMagicShift : kBishopMagicShift; }

// The occupancies of one square's mask with their attack sets, and the
// test of a magic against them.
class SquareSearch {
 public:
  SquareSearch(Slider kind, int square)
      : shift_(ShiftOf(kind)), slot_(std::size_t{1} << (64 - shift_)), stamp_(slot_.size(), 0) {
    const Bitboard mask = square_geometry::OccupancyMask(kind, square);
    Bitboard occupancy = 0;
    do {
      occupancies_.push_back(occupancy);
      attacks_.push_back(square_geometry::SliderAttacks(kind, square, occupancy));
      occupancy = (occupancy - mask) & mask;
    } while (occupancy != 0);
  }

  // Fills `candidate` if no two occupancies with different attack sets share
  // an index and the span stays within `max_span`; most magics fail within
  // the first few occupancies.
  bool Try(unsigned long long magic, Candidate& candidate, int max_span) {
    if (magic == 0) return false;
    ++epoch_;
    int low = static_cast<int>(slot_.size()), high = 0;
    for (std::size_t i = 1; i < occupancies_.size(); ++i) {  // 0 goes to index 0
      const int index = MagicIndex(occupancies_[i], magic, shift_);
      if (stamp_[index] != epoch_) {
        stamp_[index] = epoch_;
        slot_[index] = attacks_[i];
        low = std::min(low, index);
        high = std::max(high, index);
        if (high - low >= max_span) return false;
      } else if (slot_[index] != attacks_[i]) {
        return false;
      }
    }
    if (stamp_[0] == epoch_ && slot_[0] != attacks_[0]) return false;
    stamp_[0] = epoch_;
    slot_[0] = attacks_[0];
    candidate.magic = magic;
    candidate.entries.clear();
    for (int index = 0; index < static_cast<int>(slot_.size()); ++index)
      if (stamp_[index] == epoch_) candidate.entries.emplace_back(index, slot_[index]);
    return true;
  }

 private:
  int shift_;
  std::vector<Bitboard> occupancies_, attacks_;
  std::vector<Bitboard> slot_;
  std::vector<long long> stamp_;
  long long epoch_ = 0;
};

// The best `keep` candidates by one ordering, without duplicate entry sets.
class BestCandidates {
 public:
  using Better = bool (*)(const Candidate&, const Candidate&);
  BestCandidates(int keep, Better better) : keep_(keep), better_(better) {}

  void Offer(const Candidate& c) {
    if (static_cast<int>(best_.size()) == keep_ && !better_(c, best_.back())) return;
    for (const Candidate& b : best_)
      if (b.entries == c.entries) return;
    if (static_cast<int>(best_.size()) == keep_) best_.pop_back();
    best_.insert(std::upper_bound(best_.begin(), best_.end(), c, better_), c);
  }
  const std::vector<Candidate>& Get() const { return best_; }

 private:
  int keep_;
  Better better_;
  std::vector<Candidate> best_;
};

bool FewerUsed(const Candidate& a, const Candidate& b) {
  return a.entries.size() != b.entries.size() ? a.entries.size() < b.entries.size()
                                              : a.Span() < b.Span();
}
bool Narrower(const Candidate& a, const Candidate& b) {
  return a.Span() != b.Span() ? a.Span() < b.Span() : a.entries.size() < b.entries.size();
}

// Sparse magics are valid far more often than dense ones, and those with
// only four to seven bits set most often pack their indices closely. Trials
// alternate between three random words ANDed (about eight bits) and four to
// seven random bits.
unsigned long long RandomSparseMagic(Rng& rng, long long trial) {
  const int bits = static_cast<int>(trial % 5) + 3;
  if (bits == 3) return rng.Next() & rng.Next() & rng.Next();
  unsigned long long magic = 0;
  while (std::popcount(magic) < bits) magic |= 1ULL << (rng.Next() % 64);
  return magic;
}

// Candidates of one square: `trials` random sparse magics, then a climb
// from each of the narrowest ones, flipping one or two bits at a time and
// keeping every valid magic that is no wider.
std::vector<Candidate> SearchCandidates(Slider kind, int square, long long trials, long long climbs,
                                        int keep, Rng rng) {
  SquareSearch search(kind, square);
  BestCandidates by_used(keep, FewerUsed), by_span(keep, Narrower);
  Candidate candidate;
  for (long long trial = 0; trial < trials; ++trial) {
    if (!search.Try(RandomSparseMagic(rng, trial), candidate, kAnySpan)) continue;
    by_used.Offer(candidate);
    by_span.Offer(candidate);
  }
  const std::vector<Candidate> starts = by_span.Get();
  const long long climb_starts = std::min<long long>(kClimbStarts, starts.size());
  for (long long s = 0; s < climb_starts; ++s) {
    Candidate current = starts[s];
    for (long long step = 0; step < climbs / climb_starts; ++step) {
      unsigned long long magic = current.magic ^ (1ULL << (rng.Next() % 64));
      if (rng.Next() & 1) magic ^= 1ULL << (rng.Next() % 64);
      if (!search.Try(magic, candidate, current.Span()) || Narrower(current, candidate)) continue;
      current = candidate;
      by_used.Offer(candidate);
      by_span.Offer(candidate);
    }
  }
  if (by_used.Get().empty()) {
    std::fprintf(stderr, "no valid magic for square %d; raise the trial count\n", square);
    std::exit(1);
  }
  std::vector<Candidate> all = by_used.Get();
  for (const Candidate& c : by_span.Get())
    if (std::find_if(all.begin(), all.end(),
                     [&](const Candidate& u) { return u.entries == c.entries; }) == all.end())
      all.push_back(c);
  return all;
}

// The slider table while squares are placed: 0 is free (no attack set is
// empty).
class Table {
 public:
  // Lowest offset >= 0 at which the candidate fits.
  int LowestFit(const Candidate& c) const {
    for (int offset = 0;; ++offset)
      if (Fits(c, offset)) return offset;
  }
  void Place(const Candidate& c, int offset) {
    const std::size_t end = static_cast<std::size_t>(offset + c.entries.back().first + 1);
    if (entries_.size() < end) entries_.resize(end, 0);
    for (const auto& [index, attacks] : c.entries) entries_[offset + index] = attacks;
  }
  int Size() const { return static_cast<int>(entries_.size()); }

 private:
  bool Fits(const Candidate& c, int offset) const {
    for (const auto& [index, attacks] : c.entries) {
      const std::size_t entry = static_cast<std::size_t>(offset + index);
      if (entry >= entries_.size()) return true;  // the rest lies beyond the table
      if (entries_[entry] != 0 && entries_[entry] != attacks) return false;
    }
    return true;
  }
  std::vector<Bitboard> entries_;
};

struct Packing {
  int size = 0;
  std::vector<int> choice, offset;  // per job
};

// Greedy placement in the given order: each square takes the candidate and
// offset that end the table earliest, then the one that ends lowest itself.
Packing Pack(const std::vector<SquareJob>& jobs, const std::vector<int>& order) {
  Table table;
  Packing packing{0, std::vector<int>(jobs.size()), std::vector<int>(jobs.size())};
  for (const int j : order) {
    long long best_key = -1;
    for (int c = 0; c < static_cast<int>(jobs[j].candidates.size()); ++c) {
      const Candidate& candidate = jobs[j].candidates[c];
      const int offset = table.LowestFit(candidate);
      const int end = offset + candidate.entries.back().first + 1;
      const long long key = (static_cast<long long>(std::max(end, table.Size())) << 32) | end;
      if (best_key < 0 || key < best_key) {
        best_key = key;
        packing.choice[j] = c;
        packing.offset[j] = offset;
      }
    }
    table.Place(jobs[j].candidates[packing.choice[j]], packing.offset[j]);
  }
  packing.size = table.Size();
  return packing;
}

void PrintArray(const char* type, const char* name, const std::vector<std::string>& values) {
  std::printf("inline constexpr %s %s[64] = {\n", type, name);
  for (std::size_t i = 0; i < values.size(); ++i)
    std::printf("%s%s,%s", i % 4 == 0 ? "    " : " ", values[i].c_str(), i % 4 == 3 ? "\n" : "");
  std::printf("};\n");
}

void PrintRecords(const Options& options, const std::vector<SquareJob>& jobs,
                  const Packing& packing) {
  std::vector<std::string> magics[2], offsets[2];
  for (std::size_t j = 0; j < jobs.size(); ++j) {
    const int k = jobs[j].kind == Slider::Rook ? 0 : 1;
    char text[32];
    std::snprintf(text, sizeof text, "0x%016llxULL", jobs[j].candidates[packing.choice[j]].magic);
    magics[k].push_back(text);
    offsets[k].push_back(std::to_string(packing.offset[j]));
  }
  std::printf(
      "// Magic records of the slider table, one per square and kind (h1 = 0 .. a8 = 63),\n"
      "// and the table size they pack into. Generated by tools/magic_search.cpp with\n"
      "//   varnock_magic_search --seed %llu --rook-trials %lld --bishop-trials %lld "
      "--climbs %lld --keep %d --orders %d > chess/magic_records.h\n"
      "#pragma once\n\n"
      "inline constexpr int kFancyMagicTableEntries = %d;\n\n",
      options.seed, options.rook_trials, options.bishop_trials, options.climbs, options.keep,
      options.orders, packing.size);
  PrintArray("unsigned long long", "kRookMagics", magics[0]);
  PrintArray("int", "kRookOffsets", offsets[0]);
  PrintArray("unsigned long long", "kBishopMagics", magics[1]);
  PrintArray("int", "kBishopOffsets", offsets[1]);
}

bool ParseOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string name = argv[i];
    if (i + 1 == argc) return false;
    const long long value = std::strtoll(argv[++i], nullptr, 10);
    if (name == "--seed") {
      options.seed = static_cast<unsigned long long>(value);
    } else if (name == "--rook-trials") {
      options.rook_trials = value;
    } else if (name == "--bishop-trials") {
      options.bishop_trials = value;
    } else if (name == "--climbs") {
      options.climbs = value;
    } else if (name == "--keep" && value > 0) {
      options.keep = static_cast<int>(value);
    } else if (name == "--orders" && value > 0) {
      options.orders = static_cast<int>(value);
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, options)) {
    std::fprintf(stderr,
                 "usage: varnock_magic_search [--seed N] [--rook-trials N] [--bishop-trials N] "
                 "[--climbs N] [--keep N] [--orders N]\n");
    return 1;
  }

  // Jobs 0..63 are the rook squares, 64..127 the bishop squares; each has its
  // own generator so that its candidates do not depend on the others.
  std::vector<SquareJob> jobs;
  for (const Slider kind : {Slider::Rook, Slider::Bishop}) {
    for (int square = 0; square < 64; ++square) {
      Rng rng{options.seed * 0x100000001b3ULL + jobs.size()};
      rng.Next();
      const long long trials = kind == Slider::Rook ? options.rook_trials : options.bishop_trials;
      jobs.push_back({kind, square,
                      SearchCandidates(kind, square, trials, options.climbs, options.keep, rng)});
    }
  }
  std::fprintf(stderr, "candidates found\n");

  // First order: most used entries first (the hardest to fit), then wider
  // spans first. Later orders swap random neighbours of the previous best.
  std::vector<int> order(jobs.size());
  std::iota(order.begin(), order.end(), 0);
  auto hardness = [&](int j) {
    const Candidate& c = jobs[j].candidates.front();
    return std::make_pair(c.entries.size(), c.Span());
  };
  std::stable_sort(order.begin(), order.end(),
                   [&](int a, int b) { return hardness(a) > hardness(b); });
  Packing best = Pack(jobs, order);
  std::vector<int> best_order = order;
  Rng rng{options.seed};
  for (int round = 1; round < options.orders; ++round) {
    order = best_order;
    for (int swaps = 0; swaps < 8; ++swaps) {
      const std::size_t i = rng.Next() % (order.size() - 1);
      std::swap(order[i], order[i + 1]);
    }
    const Packing packing = Pack(jobs, order);
    if (packing.size < best.size) {
      best = packing;
      best_order = order;
    }
  }
  std::fprintf(stderr, "table: %d entries\n", best.size);
  PrintRecords(options, jobs, best);
  return 0;
}
