// What the system hands the process and how it takes its output, made the
// same on every system: the part of the two programs' front-ends that
// differs by system.
#pragma once

#include <cstdint>

// Makes `argv` UTF-8 (Windows hands a program its arguments in the local
// code page) and has standard output and error written byte for byte, LF
// line ends kept (Windows' text mode writes CRLF).
void AlignProcessWithPosix(int& argc, char**& argv);

// Whether standard error is a terminal that redraws a line on "\r" and
// understands the erase-line escape: on Windows, a console, with escape
// sequences turned on.
bool StandardErrorIsTerminal();

// The most physical memory the process has held at once.
std::uint64_t PeakResidentBytes();
