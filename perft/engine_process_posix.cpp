// RunForOutput on POSIX systems: posix_spawnp into a process group of its
// own, the output read through a pipe with poll, the group killed at the
// deadline.
#include "perft/engine_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// The started program: its id and the read end of its standard output.
struct Started {
  pid_t pid;
  int output;
};

Started Start(const std::vector<std::string>& argv) {
  int pipe_ends[2];
  if (pipe2(pipe_ends, O_CLOEXEC) != 0)
    throw std::runtime_error(std::string("cannot make a pipe: ") + std::strerror(errno));
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // dup2 leaves the copy open across exec; both pipe ends close there.
  posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], STDOUT_FILENO);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  std::vector<char*> arguments;
  for (const std::string& word : argv) arguments.push_back(const_cast<char*>(word.c_str()));
  arguments.push_back(nullptr);
  pid_t pid = 0;
  const int error =
      posix_spawnp(&pid, arguments[0], &actions, &attributes, arguments.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  close(pipe_ends[1]);
  if (error != 0) {
    close(pipe_ends[0]);
    throw std::runtime_error("cannot run " + QuotedCommand({argv[0]}) + ": " +
                             std::strerror(error));
  }
  return {pid, pipe_ends[0]};
}

// Reads `fd` to its end, or until `deadline` when there is one; returns
// whether the end was reached.
bool ReadAll(int fd, std::optional<Clock::time_point> deadline, std::string& text) {
  char buffer[4096];
  for (;;) {
    int wait_ms = -1;
    if (deadline) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now());
      if (left.count() <= 0) return false;
      wait_ms = static_cast<int>(left.count());
    }
    pollfd ready{fd, POLLIN, 0};
    const int polled = poll(&ready, 1, wait_ms);
    if (polled < 0 && errno != EINTR)
      throw std::runtime_error(std::string("cannot wait for output: ") + std::strerror(errno));
    if (polled <= 0) continue;
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return true;
    text.append(buffer, static_cast<std::size_t>(got));
  }
}

// Waits for `pid` to end, until `deadline` when there is one; returns
// whether it ended, its wait status in `status`.
bool WaitEnd(pid_t pid, std::optional<Clock::time_point> deadline, int& status) {
  for (;;) {
    const pid_t ended = waitpid(pid, &status, deadline ? WNOHANG : 0);
    if (ended == pid) return true;
    if (ended < 0 && errno != EINTR)
      throw std::runtime_error(std::string("cannot wait for the program: ") + std::strerror(errno));
    if (deadline && Clock::now() >= *deadline) return false;
    if (deadline) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

}  // namespace

std::string RunForOutput(const std::vector<std::string>& argv, std::optional<unsigned> timeout_s) {
  std::optional<Clock::time_point> deadline;
  if (timeout_s) deadline = Clock::now() + std::chrono::seconds(*timeout_s);
  const Started started = Start(argv);
  std::string output;
  int status = 0;
  bool in_time = false;
  std::exception_ptr failure;
  try {
    in_time = ReadAll(started.output, deadline, output) && WaitEnd(started.pid, deadline, status);
  } catch (const std::exception&) {
    failure = std::current_exception();
  }
  close(started.output);
  if (!in_time) {
    kill(-started.pid, SIGKILL);
    waitpid(started.pid, &status, 0);
  }
  if (failure) std::rethrow_exception(failure);
  const std::string command = QuotedCommand(argv);
  if (!in_time)
    throw std::runtime_error(command + ": no answer within " + std::to_string(*timeout_s) +
                             " s, stopped");
  if (WIFSIGNALED(status))
    throw std::runtime_error(command + ": killed by signal " + std::to_string(WTERMSIG(status)) +
                             " (" + strsignal(WTERMSIG(status)) + ")");
  if (WEXITSTATUS(status) != 0)
    throw std::runtime_error(command + ": exit status " + std::to_string(WEXITSTATUS(status)));
  return output;
}
