// RunForOutput on Windows: CreateProcessW in a job object of its own, so a
// timeout ends whatever it started as well; the output read through a pipe
// by a thread while the process is waited for with the deadline.
#include <windows.h>

#include <stdexcept>
#include <string>
#include <thread>

#include "perft/engine_process.h"

namespace {

// UTF-16 text of UTF-8 `text`.
std::wstring Wide(const std::string& text) {
  if (text.empty()) return {};
  const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                       nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
  return wide;
}

// One argument quoted so that the C runtime's command-line parser gives it
// back unchanged: backslashes are doubled only before a quote.
std::wstring QuotedArgument(const std::wstring& word) {
  if (!word.empty() && word.find_first_of(L" \t\n\v\"") == std::wstring::npos) return word;
  std::wstring quoted = L"\"";
  std::size_t backslashes = 0;
  for (const wchar_t c : word) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    quoted.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(2 * backslashes, L'\\');
  return quoted + L"\"";
}

std::string LastError() { return "Windows error " + std::to_string(GetLastError()); }

// Closes a handle when it goes out of scope.
struct Handle {
  HANDLE h = nullptr;
  ~Handle() {
    if (h != nullptr && h != INVALID_HANDLE_VALUE) CloseHandle(h);
  }
};

}  // namespace

std::string RunForOutput(const std::vector<std::string>& argv, std::optional<unsigned> timeout_s) {
  const std::string command = QuotedCommand(argv);
  Handle read_end, write_end;
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  if (!CreatePipe(&read_end.h, &write_end.h, &inherit, 0))
    throw std::runtime_error("cannot make a pipe: " + LastError());
  SetHandleInformation(read_end.h, HANDLE_FLAG_INHERIT, 0);

  Handle job;
  job.h = CreateJobObjectW(nullptr, nullptr);
  if (job.h == nullptr) throw std::runtime_error("cannot make a job object: " + LastError());

  std::wstring line;
  for (const std::string& word : argv)
    line += (line.empty() ? L"" : L" ") + QuotedArgument(Wide(word));
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = write_end.h;
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION process{};
  // Started suspended, so that it is in the job before it can start others.
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_SUSPENDED, nullptr,
                      nullptr, &startup, &process))
    throw std::runtime_error("cannot run " + QuotedCommand({argv[0]}) + ": " + LastError());
  Handle process_handle{process.hProcess}, thread_handle{process.hThread};
  AssignProcessToJobObject(job.h, process.hProcess);
  ResumeThread(process.hThread);
  CloseHandle(write_end.h);
  write_end.h = nullptr;

  std::string output;
  std::thread reader([&] {
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(read_end.h, buffer, sizeof buffer, &got, nullptr) && got > 0)
      output.append(buffer, got);
  });
  const DWORD wait = WaitForSingleObject(
      process.hProcess, timeout_s ? static_cast<DWORD>(*timeout_s) * 1000 : INFINITE);
  // Ends whatever is left of the job (all of it at the deadline), so the
  // reader sees the end of the pipe.
  TerminateJobObject(job.h, 1);
  reader.join();
  if (wait != WAIT_OBJECT_0)
    throw std::runtime_error(command + ": no answer within " + std::to_string(*timeout_s) +
                             " s, stopped");
  DWORD status = 0;
  GetExitCodeProcess(process.hProcess, &status);
  if (status != 0) throw std::runtime_error(command + ": exit status " + std::to_string(status));
  return output;
}
