// A table of texts by id, kept in ascending id order and searched by halves: the
// engine's string table and the user interface's both are one.
#pragma once

#include <span>

struct StringEntry {
  int id;
  const char* text;
};

// True when the ids rise strictly (no repeats); the tables assert it when they compile.
constexpr bool IsSortedById(std::span<const StringEntry> table) {
  for (size_t i = 1; i < table.size(); ++i) {
    if (table[i - 1].id >= table[i].id) return false;
  }
  return true;
}

// The text of id, or null when table has none.
const char* FindStringById(std::span<const StringEntry> table, int id);
