// Host side of the runtime-built attack tables (attack_tables.h).
#pragma once

// What a failed table upload does: print a line to standard output and go
// on with the next table (the benchmark's report), or throw
// std::runtime_error("upload <table>: <runtime error string>").
enum class UploadFailure { Report, Throw };

// Builds the king and knight attack sets, the rook and bishop occupancy
// masks and the slider table from the built-in magic records, then uploads
// each table whole to its device variable. Throws std::runtime_error if the
// magic records do not fit the slider table.
void BuildLookupTables(UploadFailure on_failure = UploadFailure::Report);
