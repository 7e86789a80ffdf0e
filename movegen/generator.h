// Legal move generator, specialised at compile time for the position status.
//
// Moves are never made and tested: a check mask, two pin masks and the set
// of squares banned to the king are built first (generator_state.h), and
// every move set is cut down with them. TemplatedLocalCount counts the legal
// moves from whole move sets without building a child (generator_count.h);
// TemplatedLocalForEach builds every child in a fixed order and hands it to
// a callback (generator_for_each.h); TemplatedLocalForEachReplyCount counts
// the replies to every move, sharing what siblings have in common
// (generator_replies.h).
#pragma once

#include "movegen/generator_count.h"
#include "movegen/generator_for_each.h"
#include "movegen/generator_replies.h"
