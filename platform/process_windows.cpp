/*
 * Rebuilds the arguments as UTF-8 and reads terminal and memory facts through Windows calls,
 * leaving argc and argv as they were if the command line cannot be split.
 */
#include <fcntl.h>
#include <io.h>
#include <windows.h>
// After windows.h, which they need.
#include <psapi.h>
#include <shellapi.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/process.h"

namespace {

std::string Utf8(const wchar_t* wide) {
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
  // The length of -1 makes the size include the terminator: a two-byte letter needs 3 bytes, and
  // pop_back leaves 2. If the conversion fails, the single null is popped and the text is empty.
  std::string text(bytes > 0 ? static_cast<std::size_t>(bytes) : 1, '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide, -1, text.data(), bytes, nullptr, nullptr);
  text.pop_back();  // the terminating null
  return text;
}

}  // namespace

void AlignProcessWithPosix(int& argc, char**& argv) {
  // Kept for the process's life, as the C runtime keeps its own argv.
  static std::vector<std::string> texts;
  static std::vector<char*> pointers;
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide != nullptr) {
    for (int i = 0; i < count; ++i) texts.push_back(Utf8(wide[i]));
    LocalFree(wide);
    // Pointers are taken only once texts is complete, since growing it could move the strings and
    // leave earlier pointers dangling.
    for (std::string& text : texts) pointers.push_back(text.data());
    pointers.push_back(nullptr);
    argc = count;
    argv = pointers.data();
  }
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
}

bool StandardErrorIsTerminal() {
  const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
  DWORD mode = 0;
  // Fails for a file or a pipe, so redirected output is no terminal.
  return GetConsoleMode(error, &mode) &&
         SetConsoleMode(error, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
}

std::uint64_t PeakResidentBytes() {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) return 0;
  return counters.PeakWorkingSetSize;
}
