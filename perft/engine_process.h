// Running another program for the divide diff: its command line split as a
// shell would split it, run without a shell, and its standard output read
// within a time limit. All of varnock-perft's process handling is here.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The words of `command` as a POSIX shell splits them, without expansions:
// blanks separate words; single quotes keep everything up to the next one;
// double quotes keep everything up to the next unescaped one, a backslash
// escaping \ " $ ` there; elsewhere a backslash keeps the next character.
// Throws std::runtime_error on an unclosed quote, a trailing backslash or
// no word at all.
std::vector<std::string> SplitCommandLine(std::string_view command);

// `argv` as one line for messages: words with blanks or quotes quoted.
std::string QuotedCommand(const std::vector<std::string>& argv);

// Runs argv[0] (searched on PATH) with `argv` and returns its standard output
// once it has ended; its standard input and error are this process's. It
// runs in a process group of its own, so that a timeout kills whatever it
// started as well. Throws std::runtime_error, naming the command, when it
// cannot be started, ends by a signal or with a non-zero status, or has not
// ended within `timeout_s` seconds.
std::string RunForOutput(const std::vector<std::string>& argv, std::optional<unsigned> timeout_s);
