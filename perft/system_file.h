// Files on each system's own calls, as the checkpoint uses them: opened in
// binary, never inherited by child processes, paths in UTF-8. Failures
// return false or -1 and set errno, as the C library's calls do, so that
// messages read alike everywhere.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace system_file {

// A file descriptor, or -1.
int OpenToRead(const std::string& path);
// Created, or emptied when it exists.
int CreateToWrite(const std::string& path);

// The size of the open file; false with errno 0 when it is not a regular
// file (a directory, a device, a pipe).
bool RegularFileSize(int fd, std::uint64_t& bytes);

// Bytes read or written (0 read: the end), or -1.
std::int64_t ReadSome(int fd, char* buffer, std::size_t bytes);
std::int64_t WriteSome(int fd, const char* text, std::size_t bytes);

// Waits until what was written is on the disk.
bool FlushToDisk(int fd);
bool Close(int fd);

// Renames `from` to `to` in one step, replacing `to` when it exists.
bool ReplaceWith(const std::string& from, const std::string& to);
void Remove(const std::string& path);

}  // namespace system_file
