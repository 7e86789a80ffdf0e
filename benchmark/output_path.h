// Where --out writes: the directory to make and the file in it, split by
// the path rules of the system the program runs on (on Windows: drive
// letters, either slash, UNC shares; a backslash elsewhere is part of a name).
#pragma once

#include <string>

struct OutputPath {
  std::string directory;  // empty: the current one
  std::string file;
};

// `out` and both parts are UTF-8.
OutputPath SplitOutputPath(const std::string& out);
