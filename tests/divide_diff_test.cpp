// Reading an engine's divide in perftree's output format.
#include "perft/divide_diff.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "error_message.h"

namespace {

// Lists the moves in the order the divide holds them, so comparing the text also checks the
// sorting. Moves a2a3 with 20 and b1c3 with 22 come out as "a2a3=20 b1c3=22 total 42", and a
// divide without moves as its total alone.
std::string Shown(const Divide& divide) {
  std::string text;
  for (const auto& [move, count] : divide.moves) text += move + "=" + PathCountText(count) + " ";
  return text + "total " + PathCountText(divide.total);
}

TEST(ReadPerftreeOutput, Divides) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"a2a3 20\nb1c3 22\n\n42\n", "a2a3=20 b1c3=22 total 42"},
      // Any order, sorted on reading; CRLF; no final newline; blank lines after.
      {"e7e8q 3\r\na7a8n 1\r\n\r\n4", "a7a8n=1 e7e8q=3 total 4"},
      {"e1g1  5\n\n5\n\n\n", "e1g1=5 total 5"},
      {"\n0\n", "total 0"},
  };
  for (const auto& [text, shown] : cases) EXPECT_EQ(Shown(ReadPerftreeOutput(text)), shown) << text;
}

TEST(ReadPerftreeOutput, Errors) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", "the output ends before the empty line and the total (0 lines)"},
      {"a2a3 20\nb1c3 22\n", "the output ends before the empty line and the total (2 lines)"},
      {"a2a3: 20\n\n20\n", "line 1 'a2a3: 20': expected '<move> <count>' or an empty line"},
      {"info depth 1\n", "line 1 'info depth 1': expected '<move> <count>' or an empty line"},
      {"a2a3 20\na2a3 20\n\n40\n", "line 2 'a2a3 20': a2a3 is listed twice"},
      {"a2a3 -1\n\n-1\n", "line 1 'a2a3 -1': '-1' is not a count"},
      {"a2a3 20\n\nnodes 20\n", "line 3 'nodes 20': 'nodes 20' is not the total"},
      {"a2a3 20\nb1c3 22\n\n43\n", "line 4 '43': the total is not the sum of the counts, 42"},
      {"a2a3 1\n\n1\nb1c3 1\n", "line 4 'b1c3 1': expected nothing after the total"},
  };
  // An input that is wrongly accepted yields "(no error)", which matches no row.
  for (const auto& c : cases)
    EXPECT_EQ(ErrorOf([&] { ReadPerftreeOutput(c.first); }), c.second) << c.first;
}

}  // namespace
