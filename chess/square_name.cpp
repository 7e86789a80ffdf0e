/*
 * Converts between bit indices and square names; files count backwards from h, so bit 27 is "e4".
 */
#include "chess/square_name.h"

std::string SquareName(int bit) {
  const char file = static_cast<char>('h' - bit % 8);
  const char rank = static_cast<char>('1' + bit / 8);
  return {file, rank};
}

std::optional<int> SquareFromName(std::string_view name) {
  if (name.size() != 2 || name[0] < 'a' || name[0] > 'h' || name[1] < '1' || name[1] > '8')
    return std::nullopt;
  return 8 * (name[1] - '1') + ('h' - name[0]);
}
