/*
 * Formats sizes, matches file names against masks and trims blanks. MatchFileMask folds case if
 * asked, cuts the mask at its stars into pieces, and looks for those pieces in the name from left
 * to right through FindMaskPiece and MatchMaskPrefix, which compare character by character and
 * know only the question mark as special.
 */
#include "Kernel/Base/Utilities.h"

#include <cctype>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <vector>

int GetWindowsVersion() { return 2; }

void FormatSize(i64 bytes, std::string* out) {
  if (!out) return;
  char text[64];
  if (bytes < 0) {
    std::snprintf(text, sizeof text, "%dB", static_cast<int>(static_cast<u32>(bytes)));
  } else if (bytes >= (i64{1} << 30)) {
    // The unit is chosen from the byte count before rounding, so 1536 gives "1.50KB" and 1048575
    // gives "1024.00KB".
    std::snprintf(text, sizeof text, "%.2fGB", static_cast<double>(bytes) / (1 << 30));
  } else if (bytes >= (i64{1} << 20)) {
    std::snprintf(text, sizeof text, "%.2fMB", static_cast<double>(bytes) / (1 << 20));
  } else if (bytes < 1024) {
    std::snprintf(text, sizeof text, "%dB", static_cast<int>(bytes));
  } else {
    std::snprintf(text, sizeof text, "%.2fKB", static_cast<double>(bytes) / 1024);
  }
  *out = text;
}

namespace {

bool CharsMatch(char name, char piece) { return piece == '?' || piece == name; }

std::string Upper(const char* text) {
  std::string result(text);
  // The cast to unsigned char is needed because toupper is undefined for negative values other
  // than EOF.
  for (char& c : result) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return result;
}

}  // namespace

int MatchMaskPrefix(const char* name, const char* piece) {
  for (size_t i = 0; piece[i]; ++i) {
    // A question mark needs a character to stand for, so a name that ends early fails.
    if (!name[i] || !CharsMatch(name[i], piece[i])) return 0;
  }
  return 1;
}

int FindMaskPiece(const char* name, const char* piece, int start) {
  size_t nameLength = std::strlen(name);
  size_t pieceLength = std::strlen(piece);
  if (start < 0 || static_cast<size_t>(start) > nameLength) return -1;
  // Adding the piece length to the position, rather than subtracting it from the name length,
  // avoids unsigned wrap-round when the piece is longer than the name.
  for (size_t at = static_cast<size_t>(start); at + pieceLength <= nameLength; ++at) {
    if (MatchMaskPrefix(name + at, piece)) return static_cast<int>(at);
  }
  return -1;
}

int MatchFileMask(const char* name, const char* mask, int caseSensitive) {
  if (!name || !mask) return 0;
  size_t maskLength = std::strlen(mask);
  // A mask of stars alone matches even an empty name; it would yield no pieces below.
  if (maskLength > 0 && std::strspn(mask, "*") == maskLength) return 1;

  std::string n = caseSensitive ? std::string(name) : Upper(name);
  std::string m = caseSensitive ? std::string(mask) : Upper(mask);

  std::vector<std::string> pieces;
  size_t begin = 0;
  while (begin <= m.size()) {
    size_t star = m.find('*', begin);
    size_t end = star == std::string::npos ? m.size() : star;
    // Empty pieces are dropped, so "A**B" is handled like "A*B".
    if (end > begin) pieces.push_back(m.substr(begin, end - begin));
    if (star == std::string::npos) break;
    begin = star + 1;
  }
  if (pieces.empty()) return 0;

  if (m.find('*') == std::string::npos) {
    return n.size() == m.size() && MatchMaskPrefix(n.c_str(), m.c_str()) ? 1 : 0;
  }

  size_t next = 0;
  int position = 0;
  // Without a leading star the first piece is tied to the start of the name.
  if (m[0] != '*') {
    if (!MatchMaskPrefix(n.c_str(), pieces[0].c_str())) return 0;
    position = static_cast<int>(pieces[0].size());
    next = 1;
  }
  for (; next < pieces.size(); ++next) {
    int found = FindMaskPiece(n.c_str(), pieces[next].c_str(), position);
    if (found < 0) return 0;
    // The search resumes behind the piece just found, so pieces cannot share characters: "A*AB"
    // does not match "AB".
    position = found + static_cast<int>(pieces[next].size());
  }
  return 1;
}

void TrimBlanks(std::string* text) {
  if (!text) return;
  const char* blanks = " \t";
  size_t first = text->find_first_not_of(blanks);
  if (first == std::string::npos) {
    text->clear();
    return;
  }
  size_t last = text->find_last_not_of(blanks);
  *text = text->substr(first, last - first + 1);
}
