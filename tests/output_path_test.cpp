// --out is split into the directory to make and the file by the path rules
// of the system the program runs on.
#include "benchmark/output_path.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Split {
  const char* out;
  const char* directory;
  const char* file;
};

#if defined(_WIN32)
constexpr Split kSplits[] = {
    {"C:\\runs\\res.tsv", "C:\\runs", "res.tsv"},
    {"..\\res.tsv", "..", "res.tsv"},
    {"C:res.tsv", "C:", "res.tsv"},  // relative to drive C's current directory
    {"C:\\res.tsv", "C:\\", "res.tsv"},
    {"\\\\server\\share\\runs\\res.tsv", "\\\\server\\share\\runs", "res.tsv"},
    {"\\\\server\\share\\res.tsv", "\\\\server\\share", "res.tsv"},
    {"C:/runs/today/res.tsv", "C:/runs/today", "res.tsv"},
    {"runs/today\\res.tsv", "runs/today", "res.tsv"},
    {"\\runs\\res.tsv", "\\runs", "res.tsv"},
    {"res.tsv", "", "res.tsv"},
    {"C:\\r\xc3\xa9sultats\\\xe6\x97\xa5.tsv", "C:\\r\xc3\xa9sultats", "\xe6\x97\xa5.tsv"},
};
#else
constexpr Split kSplits[] = {
    {"/runs/res.tsv", "/runs", "res.tsv"},
    {"../res.tsv", "..", "res.tsv"},
    {"runs/today/res.tsv", "runs/today", "res.tsv"},
    {"/res.tsv", "/", "res.tsv"},
    {"res.tsv", "", "res.tsv"},
    // A backslash and a colon are parts of a name here.
    {"C:\\runs\\res.tsv", "", "C:\\runs\\res.tsv"},
    {"r\xc3\xa9sultats/\xe6\x97\xa5.tsv", "r\xc3\xa9sultats", "\xe6\x97\xa5.tsv"},
};
#endif

TEST(OutputPath, SplitsByThisSystemsRules) {
  for (const Split& split : kSplits) {
    const OutputPath path = SplitOutputPath(split.out);
    EXPECT_EQ(path.directory, split.directory) << split.out;
    EXPECT_EQ(path.file, split.file) << split.out;
  }
}

}  // namespace
