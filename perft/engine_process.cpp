/*
 * Splits a command line into words in one pass from left to right, and quotes words back into a
 * line for messages. What QuotedCommand writes, SplitCommandLine reads back as the same words.
 */
#include "perft/engine_process.h"

#include <stdexcept>

std::vector<std::string> SplitCommandLine(std::string_view command) {
  std::vector<std::string> words;
  std::string word;
  // Kept apart from `word` being empty, so that '' gives an empty word while repeated blanks give
  // none. Quoted and bare pieces that touch join: a'b c'd is the one word "ab cd".
  bool in_word = false;
  for (std::size_t i = 0; i < command.size(); ++i) {
    const char c = command[i];
    if (c == ' ' || c == '\t' || c == '\n') {
      if (in_word) words.push_back(std::move(word));
      word.clear();
      in_word = false;
      continue;
    }
    in_word = true;
    if (c == '\'') {
      const std::size_t close = command.find('\'', i + 1);
      if (close == std::string_view::npos) throw std::runtime_error("unclosed ' in the command");
      word += command.substr(i + 1, close - i - 1);
      i = close;
    } else if (c == '"') {
      for (++i; i < command.size() && command[i] != '"'; ++i) {
        // Before any other character the backslash itself is kept.
        if (command[i] == '\\' && i + 1 < command.size() &&
            std::string_view("\\\"$`").find(command[i + 1]) != std::string_view::npos)
          ++i;
        word += command[i];
      }
      if (i == command.size()) throw std::runtime_error("unclosed \" in the command");
    } else if (c == '\\') {
      if (++i == command.size()) throw std::runtime_error("the command ends with a backslash");
      word += command[i];
    } else {
      word += c;
    }
  }
  if (in_word) words.push_back(std::move(word));
  if (words.empty()) throw std::runtime_error("the command is empty");
  return words;
}

std::string QuotedCommand(const std::vector<std::string>& argv) {
  std::string text;
  for (const std::string& word : argv) {
    if (!text.empty()) text += ' ';
    if (!word.empty() && word.find_first_of(" \t\n'\"\\$`") == std::string::npos) {
      text += word;
      continue;
    }
    text += '\'';
    // A single quote cannot stand inside single quotes, so it closes them, adds \' and reopens:
    // it's becomes 'it'\''s'.
    for (const char c : word) text += c == '\'' ? std::string("'\\''") : std::string(1, c);
    text += '\'';
  }
  return text;
}
