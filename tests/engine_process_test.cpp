// The divide diff's process handling: command lines split as a shell splits
// them, and programs run without one, their output, status and time limit.
#include "perft/engine_process.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "error_message.h"

namespace {

using Words = std::vector<std::string>;

TEST(SplitCommandLine, AsAShellSplits) {
  const std::vector<std::pair<std::string, Words>> cases = {
      {"perft", {"perft"}},
      {"  python3\tengine.py  --fast ", {"python3", "engine.py", "--fast"}},
      {"'my engine' x", {"my engine", "x"}},
      {"\"my engine\" x", {"my engine", "x"}},
      {"a'b c'd", {"ab cd"}},
      {"''", {""}},
      {"'a\\b'", {"a\\b"}},
      {"\"a\\\"b\\\\c\\d$\"", {"a\"b\\c\\d$"}},
      {"a\\ b", {"a b"}},
      {"'it'\\''s'", {"it's"}},
      // No expansions: a shell's specials are plain characters.
      {"echo $HOME *.py ~ ;", {"echo", "$HOME", "*.py", "~", ";"}},
  };
  for (const auto& [command, words] : cases) EXPECT_EQ(SplitCommandLine(command), words) << command;
}

TEST(SplitCommandLine, Errors) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", "the command is empty"},
      {" \t", "the command is empty"},
      {"'engine", "unclosed ' in the command"},
      {"engine \"x", "unclosed \" in the command"},
      {"engine \"x\\\"", "unclosed \" in the command"},
      {"engine\\", "the command ends with a backslash"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ErrorOf([&] { SplitCommandLine(c.first); }), c.second) << c.first;
}

TEST(QuotedCommand, SplitsBackToTheWords) {
  for (const Words& words : {Words{"perft", "3", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1"},
                             Words{"it's", "", "a\\b", "$x", "\"q\""}}) {
    EXPECT_EQ(SplitCommandLine(QuotedCommand(words)), words) << QuotedCommand(words);
  }
  EXPECT_EQ(QuotedCommand({"perft", "2", "a b"}), "perft 2 'a b'");
}

TEST(RunForOutput, OutputOfAProgramThatSucceeds) {
  // No shell runs the words: the blanks and the $ reach printf as they are.
  EXPECT_EQ(RunForOutput({"printf", "%s|%s\\n", "a b", "$HOME"}, std::nullopt), "a b|$HOME\n");
  EXPECT_EQ(RunForOutput({"true"}, 5u), "");
}

TEST(RunForOutput, Failures) {
  const std::vector<std::pair<Words, std::string>> cases = {
      {{"sh", "-c", "echo partial; exit 3"}, "sh -c 'echo partial; exit 3': exit status 3"},
      {{"sh", "-c", "kill -SEGV $$"},
       "sh -c 'kill -SEGV $$': killed by signal 11 (Segmentation fault)"},
      {{"/no/such/engine", "1"}, "cannot run /no/such/engine: No such file or directory"},
      // It and what it started are stopped: the sleep holds the output open.
      {{"sh", "-c", "sleep 60 & sleep 60"},
       "sh -c 'sleep 60 & sleep 60': no answer within 1 s, stopped"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ErrorOf([&] { RunForOutput(c.first, 1u); }), c.second) << c.first.back();
}

}  // namespace
