/*
 * Passes each file operation to its POSIX call and hands back the outcome, leaving errno for the
 * caller's message. Reads and writes start again when a signal interrupts them, but may still move
 * fewer bytes than asked, so callers have to loop.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "perft/system_file.h"

namespace system_file {

int OpenToRead(const std::string& path) {
  // Non-blocking, or opening a pipe would wait for a writer.
  return ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
}

int CreateToWrite(const std::string& path) {
  // The mode applies only to a new file, and the process's umask may narrow it further.
  return ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
}

bool RegularFileSize(int fd, std::uint64_t& bytes) {
  struct stat status {};
  if (::fstat(fd, &status) != 0) return false;
  // A successful fstat need not clear errno, and callers tell "not a regular file" from a failed
  // call by the 0.
  errno = 0;
  bytes = static_cast<std::uint64_t>(status.st_size);
  return S_ISREG(status.st_mode);
}

std::int64_t ReadSome(int fd, char* buffer, std::size_t bytes) {
  for (;;) {
    const ssize_t done = ::read(fd, buffer, bytes);
    if (done >= 0 || errno != EINTR) return done;
  }
}

std::int64_t WriteSome(int fd, const char* text, std::size_t bytes) {
  for (;;) {
    const ssize_t done = ::write(fd, text, bytes);
    if (done >= 0 || errno != EINTR) return done;
  }
}

bool FlushToDisk(int fd) { return ::fsync(fd) == 0; }

bool Close(int fd) { return ::close(fd) == 0; }

bool ReplaceWith(const std::string& from, const std::string& to) {
  return std::rename(from.c_str(), to.c_str()) == 0;
}

void Remove(const std::string& path) { ::unlink(path.c_str()); }

}  // namespace system_file
