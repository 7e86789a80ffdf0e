// Checkpoint files of varnock-perft: what is written reads back the same, a
// damaged file is refused whatever the damage, a file that no checkpoint
// could be is refused unread, and a ledger resumes only the count its
// checkpoint was written for.
#include "perft/checkpoint.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "error_message.h"
#include "perft/unit_ledger.h"

namespace {

Checkpoint Sample() {
  Checkpoint checkpoint;
  checkpoint.count = {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "", 9, true, {"e1g1", "a1b1", "h1h2"}};
  checkpoint.units = 32;
  checkpoint.cut = 4;
  checkpoint.finished[0] = {1, 2, 3};
  checkpoint.finished[31] = {PathCount::FromWords(1ULL << 36, 0), 0, PathCount::Max()};
  return checkpoint;
}

// Reads `path` within the bound of Sample()'s count.
std::optional<Checkpoint> Read(const std::string& path) {
  return ReadCheckpoint(path, LongestCheckpointText(Sample().count, Sample().units));
}

std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void ExpectSame(const Checkpoint& read, const Checkpoint& written) {
  EXPECT_EQ(read.count, written.count);
  EXPECT_EQ(read.units, written.units);
  EXPECT_EQ(read.cut, written.cut);
  EXPECT_EQ(read.finished, written.finished);
}

TEST(Checkpoint, ReadsBackWhatWasWritten) {
  Checkpoint fresh = Sample();
  fresh.count.moves = "e1g1 e8c8";
  fresh.count.merged = false;
  fresh.cut = -1;
  fresh.finished.clear();
  for (const Checkpoint& checkpoint : {Sample(), fresh})
    ExpectSame(ParseCheckpoint(CheckpointText(checkpoint), "f"), checkpoint);
}

// Cut short anywhere, or with any byte changed, the file is refused.
TEST(Checkpoint, DamageIsRefused) {
  const std::string text = CheckpointText(Sample());
  for (std::size_t length = 0; length < text.size(); ++length)
    EXPECT_NE(ErrorOf([&] { ParseCheckpoint(text.substr(0, length), "f"); })
                  .find("checkpoint f is damaged ("),
              std::string::npos)
        << length;
  for (std::size_t at = 0; at < text.size(); ++at) {
    std::string changed = text;
    changed[at] = changed[at] == '1' ? '2' : '1';
    EXPECT_NE(ErrorOf([&] { ParseCheckpoint(changed, "f"); }), "(no error)") << at;
  }
  EXPECT_EQ(ErrorOf([&] { ParseCheckpoint(text.substr(0, text.size() - 1), "f"); }),
            "checkpoint f is damaged (its checksum does not match its contents): remove it to "
            "count from the start");
  EXPECT_EQ(ErrorOf([&] { ParseCheckpoint(text.substr(0, text.rfind("checksum")), "f"); }),
            "checkpoint f is damaged (it has no checksum line, so it may be cut short): remove "
            "it to count from the start");
}

// A file of the first version, whole and sealed, is refused: its merged
// units were cut by another hash, so its counts are not this version's units.
TEST(Checkpoint, AnOlderVersionIsRefused) {
  std::string body = CheckpointText(Sample());
  body = body.substr(0, body.rfind("checksum"));
  body.replace(body.find("checkpoint 2"), 12, "checkpoint 1");
  EXPECT_EQ(ErrorOf([&] { ParseCheckpoint(SealCheckpointText(body), "f"); }),
            "checkpoint f is damaged (it is not a varnock-perft checkpoint of this version): "
            "remove it to count from the start");
}

// Whole files whose contents make no sense are refused too.
TEST(Checkpoint, ContentsThatDoNotFitAreRefused) {
  Checkpoint beyond = Sample();
  beyond.finished[32] = {1, 1, 1};
  Checkpoint short_counts = Sample();
  short_counts.finished[5] = {1, 1};
  for (const Checkpoint& wrong : {beyond, short_counts})
    EXPECT_NE(ErrorOf([&] { ParseCheckpoint(CheckpointText(wrong), "f"); })
                  .find("is not a unit's counts"),
              std::string::npos);
}

class CheckpointFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each test is a process of its own, run beside the others.
    directory_ = std::filesystem::temp_directory_path() /
                 (std::string("varnock-checkpoint-") +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(directory_);
    path_ = (directory_ / "count.ckpt").string();
  }
  void TearDown() override { std::filesystem::remove_all(directory_); }

  std::filesystem::path directory_;
  std::string path_;
};

TEST_F(CheckpointFileTest, WritesReplaceTheFileWhole) {
  EXPECT_FALSE(Read(path_).has_value());
  Checkpoint checkpoint = Sample();
  WriteCheckpoint(path_, checkpoint);
  checkpoint.finished[7] = {4, 5, 6};
  WriteCheckpoint(path_, checkpoint);
  ExpectSame(*Read(path_), checkpoint);
  // Byte for byte, LF line ends on every system.
  EXPECT_EQ(FileBytes(path_), CheckpointText(checkpoint));
  // Nothing is left beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(directory_),
                          std::filesystem::directory_iterator()),
            1);
  const std::string nowhere = (directory_ / "missing" / "count.ckpt").string();
  EXPECT_EQ(ErrorOf([&] { WriteCheckpoint(nowhere, checkpoint); }),
            "cannot write checkpoint " + nowhere + ": " + nowhere +
                ".new: No such file or directory");
}

// A device or a pipe could be read without end and a file past any
// checkpoint's length would be read whole: both are refused unread.
TEST_F(CheckpointFileTest, OnlyFilesThatCouldBeCheckpointsAreRead) {
  // Depth 9: a root move's count is below 218^8, which has 19 digits.
  Checkpoint widest = Sample();
  const PathCount nineteen_digits = 9'999'999'999'999'999'999ULL;
  for (std::uint32_t unit = 0; unit < widest.units; ++unit)
    widest.finished[unit] = {nineteen_digits, nineteen_digits, nineteen_digits};
  const std::uint64_t bound = LongestCheckpointText(widest.count, widest.units);
  EXPECT_LE(CheckpointText(widest).size(), bound);
  WriteCheckpoint(path_, widest);
  ExpectSame(*Read(path_), widest);

  std::ofstream(path_, std::ios::binary) << std::string(bound + 1, 'x');
  EXPECT_EQ(ErrorOf([&] { Read(path_); }),
            "checkpoint " + path_ + " is longer than any checkpoint of this count (" +
                std::to_string(bound + 1) + " bytes, at most " + std::to_string(bound) + ")");

  const std::string directory = directory_.string();
#if defined(_WIN32)
  // Windows does not open a directory as a file at all.
  const std::string refusal = "cannot read checkpoint " + directory + ": Permission denied";
#else
  const std::string refusal = "checkpoint " + directory + " is not a regular file";
#endif
  EXPECT_EQ(ErrorOf([&] { Read(directory); }), refusal);
}

TEST_F(CheckpointFileTest, LedgerResumesOnlyItsOwnCount) {
  const Checkpoint written = Sample();
  const auto as_asked = [](std::uint32_t units) { return units; };
  {
    UnitLedger fresh(written.count, 32, path_, as_asked);
    EXPECT_EQ(fresh.Resumed(), 0u);
    fresh.CutAt(4);
    fresh.Record(0, {1, 2, 3});
    fresh.Record(31, {PathCount::FromWords(1ULL << 36, 0), 0, PathCount::Max()});
    fresh.Record(31, {9, 9, 9});  // a unit counted twice keeps its first counts
  }
  ExpectSame(*Read(path_), written);

  // Units unasked for come from the checkpoint.
  UnitLedger resumed(written.count, std::nullopt, path_, as_asked);
  EXPECT_EQ(resumed.Units(), 32u);
  EXPECT_EQ(resumed.Resumed(), 2u);
  EXPECT_TRUE(resumed.Finished(31));
  EXPECT_FALSE(resumed.Finished(1));
  EXPECT_EQ(resumed.Totals(),
            (std::vector<PathCount>{PathCount::FromWords(1ULL << 36, 1), 2, PathCount::Max() + 3}));
  EXPECT_EQ(ErrorOf([&] { resumed.CutAt(3); }),
            "the work units of checkpoint " + path_ +
                " were cut 4 plies below the root moves, this run cuts them 3 plies below: "
                "resume it with the --memory of the run that wrote it");

  CountIdentity deeper = written.count;
  deeper.depth = 10;
  EXPECT_EQ(ErrorOf([&] { UnitLedger(deeper, std::nullopt, path_, as_asked); }),
            "checkpoint " + path_ +
                " was written for another count (depth 9 of 'r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 "
                "1' after '', merged), not for this one (depth 10 of 'r3k2r/8/8/8/8/8/8/R3K2R w "
                "KQkq - 0 1' after '', merged)");
  EXPECT_EQ(ErrorOf([&] { UnitLedger(written.count, 64, path_, as_asked); }),
            "checkpoint " + path_ +
                " cut the count into 32 work units, not 64: leave out --units to resume it");
}

}  // namespace
