// Splitting user text into words.
#pragma once

#include <string_view>
#include <vector>

// The parts of `text` between runs of spaces and tabs, in order; leading and
// trailing blanks give no empty parts.
std::vector<std::string_view> SplitWords(std::string_view text);
