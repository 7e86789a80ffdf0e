// Square names ("e4") and the bit indices they stand for (see board.h).
#pragma once

#include <optional>
#include <string>
#include <string_view>

// The name of the square at bit `bit`, 0..63: "h1" for 0, "a8" for 63.
std::string SquareName(int bit);

// The bit of a square name, file letter a..h then rank digit 1..8; nothing
// for any other text.
std::optional<int> SquareFromName(std::string_view name);
