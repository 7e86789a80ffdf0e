/*
 * Answers from POSIX calls; arguments and output streams already have the wanted form, so aligning
 * does nothing.
 */
#include <sys/resource.h>
#include <unistd.h>

#include "platform/process.h"

void AlignProcessWithPosix(int&, char**&) {}

bool StandardErrorIsTerminal() { return isatty(STDERR_FILENO) != 0; }

std::uint64_t PeakResidentBytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<std::uint64_t>(usage.ru_maxrss) * 1024;  // KiB on Linux
}
