// Host side of the runtime-built attack tables (attack_tables.h).
#pragma once

// Builds the king and knight attack sets, the rook and bishop occupancy
// masks and the slider table from the built-in magic records, then uploads
// each table whole to its device variable. A failed upload prints a line to
// standard output and the next table is uploaded all the same. Throws
// std::runtime_error if the magic records do not fit the slider table.
void BuildLookupTables();
