#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "benchmark/run_sequence.h"
#include "host_test_support.h"

namespace {

namespace fs = std::filesystem;
using host_test::ErrorOf;
using host_test::Row;

// A directory of its own for every test, removed afterwards.
class RunSequenceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::temp_directory_path() / (std::string("varnock_") + test->name());
    // The directory name depends only on the test name, so leftovers of a run that never reached
    // TearDown have to go first.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    options_.frontier_cap = 1 << 16;
    options_.desc_cap = 1 << 16;
    options_.scenario = "endgame_kings_only";
  }
  void TearDown() override { fs::remove_all(dir_); }

  static std::string Read(const fs::path& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // The first field of every line: "scenario" for the header, then ids.
  static std::vector<std::string> Scenarios(const fs::path& path) {
    std::vector<std::string> ids;
    for (const Row& row : host_test::Rows(Read(path))) ids.push_back(row.at(0));
    return ids;
  }

  standin::FaultScope faults_;
  fs::path dir_;
  ConveyorOptions options_;
};

TEST_F(RunSequenceTest, OutCreatesMissingDirectoriesAndReplacesTheFile) {
  const fs::path out = dir_ / "results" / "today" / "run.tsv";
  options_.out = out.string();
  RunAll(options_);
  EXPECT_EQ(Scenarios(out), (std::vector<std::string>{"scenario", "endgame_kings_only"}));

  // The temporary stream closes at the end of the statement, so the stale text is on disk before
  // RunAll opens the file. If the file were overwritten without being emptied, the tail of the
  // 10000 characters would appear as extra ids.
  std::ofstream(out) << "stale line that is longer than the whole table would ever be\n"
                     << std::string(10000, 'x') << '\n';
  RunAll(options_);
  EXPECT_EQ(Scenarios(out), (std::vector<std::string>{"scenario", "endgame_kings_only"}));
}

TEST_F(RunSequenceTest, OutInTheCurrentDirectory) {
  // The working directory belongs to the whole process, so it is put back before the checks and
  // before TearDown removes the directory.
  const fs::path previous = fs::current_path();
  fs::current_path(dir_);
  options_.out = "run.tsv";
  RunAll(options_);
  fs::current_path(previous);
  EXPECT_EQ(Scenarios(dir_ / "run.tsv").size(), 2u);
  // Exactly one entry: a bare file name has no parent part, and nothing besides the table may be
  // created.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

TEST_F(RunSequenceTest, UnknownScenarioAfterTheHeader) {
  options_.out = (dir_ / "run.tsv").string();
  // Ids are compared with their case, so CPW_START does not find cpw_start. Each pass reopens the
  // file, which is why one header remains and not several.
  for (const std::string scenario : {"nosuch", "CPW_START", ""}) {
    options_.scenario = scenario;
    EXPECT_EQ(ErrorOf([&] { RunAll(options_); }), "unknown scenario: " + scenario);
    EXPECT_EQ(Scenarios(dir_ / "run.tsv"), std::vector<std::string>{"scenario"});
  }
}

TEST_F(RunSequenceTest, SelectionRunsMatchingRowsInOrder) {
  const CorpusEntry& kings = host_test::CorpusRow("endgame_kings_only");
  const CorpusEntry& kpk = host_test::CorpusRow("endgame_kpk");
  // The repeated entry shows that rows are neither merged nor sorted: "all" runs the list as it
  // stands, duplicates included.
  const std::vector<CorpusEntry> corpus = {kpk, kings, kpk};
  options_.out = (dir_ / "run.tsv").string();
  options_.scenario = "all";
  RunAll(options_, corpus);
  EXPECT_EQ(
      Scenarios(dir_ / "run.tsv"),
      (std::vector<std::string>{"scenario", "endgame_kpk", "endgame_kings_only", "endgame_kpk"}));
  options_.scenario = "endgame_kings_only";
  RunAll(options_, corpus);
  EXPECT_EQ(Scenarios(dir_ / "run.tsv"),
            (std::vector<std::string>{"scenario", "endgame_kings_only"}));
}

TEST_F(RunSequenceTest, UnsupportedRootStatusEndsTheWalk) {
  CorpusEntry as_47 = host_test::CorpusRow("endgame_kings_only");
  as_47.root_status = 47;  // only 255 stands for it
  // The bad entry comes second, so the status is seen to be checked when the walk reaches it and
  // not for the whole corpus up front.
  const std::vector<CorpusEntry> corpus = {host_test::CorpusRow("endgame_kpk"), as_47};
  options_.out = (dir_ / "run.tsv").string();
  options_.scenario = "all";
  EXPECT_EQ(ErrorOf([&] { RunAll(options_, corpus); }), "unsupported conveyor root status");
  // The row of the scenario before it was flushed.
  EXPECT_EQ(Scenarios(dir_ / "run.tsv"), (std::vector<std::string>{"scenario", "endgame_kpk"}));
  options_.scenario = "endgame_kpk";  // a row that is not selected is not checked
  EXPECT_EQ(ErrorOf([&] { RunAll(options_, corpus); }), "(no error)");
}

TEST_F(RunSequenceTest, OutputThatCannotBeOpened) {
  // A regular file where a directory is needed makes creating the parents fail, even for a
  // privileged user.
  std::ofstream(dir_ / "file") << "x";
  options_.out = (dir_ / "file" / "sub" / "run.tsv").string();
  const std::string message = ErrorOf([&] { RunAll(options_); });
  // rfind with position 0 can match only at the start, so this is a prefix test. The rest of the
  // message is the system's and varies by platform.
  EXPECT_EQ(message.rfind("create_directories: ", 0), 0u) << message;
  EXPECT_NE(message.find((dir_ / "file" / "sub").string()), std::string::npos) << message;

  options_.out = dir_.string();  // a directory, not a file
  EXPECT_EQ(ErrorOf([&] { RunAll(options_); }), "failed to open conveyor output");
}

TEST_F(RunSequenceTest, FailureKeepsWhatWasWritten) {
  options_.out = (dir_ / "run.tsv").string();
  // The first synchronize belongs to the opening of the scenario, after the header is written but
  // before there is any row.
  standin::InjectFault(standin::Call::DeviceSynchronize, 1, standin::kErrorLaunchFailure);
  EXPECT_EQ(ErrorOf([&] { RunAll(options_); }),
            host_test::DeviceMessage("sync conveyor d2", standin::kErrorLaunchFailure));
  EXPECT_EQ(Scenarios(dir_ / "run.tsv"), std::vector<std::string>{"scenario"});

  // Capacities of 8388608 replace the fixture's 65536, and the device now reports 3 GiB against 16
  // GiB, which makes the pool request too large.
  standin::SetMemoryInfo(std::size_t{3} << 30, std::size_t{16} << 30);
  options_.frontier_cap = 8388608;
  options_.desc_cap = 8388608;
  EXPECT_EQ(ErrorOf([&] { RunAll(options_); }).rfind("conveyor pool request exceeds", 0), 0u);
  EXPECT_EQ(Read(dir_ / "run.tsv"), "");  // opened, but the pool failed before the header
}

// A table that cannot be written fails the run instead of vanishing.
TEST_F(RunSequenceTest, WriteFailure) {
  // On Linux this device opens normally but fails writes for lack of space, so the error can only
  // come from checking the stream after writing.
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  options_.out = "/dev/full";
  EXPECT_EQ(ErrorOf([&] { RunAll(options_); }), "failed to write conveyor output");
}

}  // namespace
