// Paths from and to the UTF-8 text the programs take and print. A plain
// std::string converts through the local code page on Windows, which cannot
// hold every name; UTF-8 can, on every system.
#pragma once

#include <filesystem>
#include <string>

inline std::filesystem::path Utf8Path(const std::string& text) {
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

inline std::string Utf8Text(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}
