/*
 * Splits an output path into directory and file name through std::filesystem.
 */
#include "benchmark/output_path.h"

#include "platform/utf8_path.h"

OutputPath SplitOutputPath(const std::string& out) {
  const std::filesystem::path path = Utf8Path(out);
  return {Utf8Text(path.parent_path()), Utf8Text(path.filename())};
}
