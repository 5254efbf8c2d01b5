// The Filter command's pattern text made into the filter's pattern list.
#pragma once

#include <QString>
#include <string>
#include <vector>

// Each piece the longest pattern may be, in bytes (a piece is collected in 520 bytes
// with its terminator); a longer piece is cut there, on a character boundary.
constexpr size_t kMaxPatternBytes = 519;

// Cuts text at every ',' and ';', trims white space from each piece's end and then
// its start, and keeps the pieces that are not empty, in order, as UTF-8.
std::vector<std::string> SplitFilterPatterns(const QString& text);
