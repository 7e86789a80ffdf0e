// A position as the generator and the status dispatch take it.
#pragma once

#include "chess/board.h"

struct Position {
  Board board;
  unsigned long long ep_mask;  // see RootEnPassantMask; meaningful with status bit 4 only
  unsigned char status;        // the status byte
};
