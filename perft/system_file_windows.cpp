/*
 * Gives the checkpoint's file operations the same results and errno values on Windows as
 * elsewhere. Paths are widened from UTF-8 for the wide-character calls, and the one direct Win32
 * call, the rename, has its error translated by ErrnoOf.
 */
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
#include <climits>

#include "perft/system_file.h"
#include "platform/utf8_path.h"

namespace system_file {

namespace {

// errno for the Win32 errors a rename meets, for the C library's messages.
int ErrnoOf(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: return EACCES;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return ENOSPC;
    case ERROR_NOT_SAME_DEVICE: return EXDEV;
    default: return EIO;
  }
}

// _read and _write return an int, so one call may move at most INT_MAX bytes: a request for 3 GiB
// is cut to 2147483647, and the caller has to ask again for the rest.
unsigned Chunk(std::size_t bytes) {
  return bytes > INT_MAX ? INT_MAX : static_cast<unsigned>(bytes);
}

}  // namespace

int OpenToRead(const std::string& path) {
  // Binary mode keeps line ends untranslated, so the bytes read match the file's size.
  return _wopen(Utf8Path(path).c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
}

int CreateToWrite(const std::string& path) {
  return _wopen(Utf8Path(path).c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY | _O_NOINHERIT,
                _S_IREAD | _S_IWRITE);
}

bool RegularFileSize(int fd, std::uint64_t& bytes) {
  struct _stat64 status {};
  if (_fstat64(fd, &status) != 0) return false;
  errno = 0;
  bytes = static_cast<std::uint64_t>(status.st_size);
  return (status.st_mode & _S_IFMT) == _S_IFREG;
}

std::int64_t ReadSome(int fd, char* buffer, std::size_t bytes) {
  return _read(fd, buffer, Chunk(bytes));
}

std::int64_t WriteSome(int fd, const char* text, std::size_t bytes) {
  return _write(fd, text, Chunk(bytes));
}

bool FlushToDisk(int fd) { return _commit(fd) == 0; }

bool Close(int fd) { return _close(fd) == 0; }

bool ReplaceWith(const std::string& from, const std::string& to) {
  // The C library's rename fails when `to` exists.
  if (MoveFileExW(Utf8Path(from).c_str(), Utf8Path(to).c_str(),
                  MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return true;
  // MoveFileExW reports through GetLastError and leaves errno alone. A target held open by another
  // process, for example, gives ERROR_SHARING_VIOLATION and becomes EACCES.
  errno = ErrnoOf(GetLastError());
  return false;
}

void Remove(const std::string& path) { _wunlink(Utf8Path(path).c_str()); }

}  // namespace system_file
