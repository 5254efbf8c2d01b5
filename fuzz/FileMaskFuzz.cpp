// The filter's file-name mask match over a name and a mask from the input (the first
// byte picks case folding, a NUL parts the mask from the name). The answer must be
// that of a plain wildcard match: '?' any one character, '*' any run, a mask without
// '*' only a name of its length, and after the last piece of a mask holding '*' any
// tail (so "*.jpg" also keeps "x.jpg.old"); an empty mask matches nothing. The
// piece search must find the first place a piece matches.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "Kernel/Base/Utilities.h"

namespace {

// Names and masks longer than this teach nothing more and make the reference slow.
constexpr size_t kMaxLength = 300;

std::string Folded(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// Whether all of name matches all of pattern, by dynamic programming over prefixes.
bool Glob(const std::string& name, const std::string& pattern) {
  std::vector<char> row(name.size() + 1, 0);
  row[0] = 1;
  for (const char p : pattern) {
    std::vector<char> next(name.size() + 1, 0);
    if (p == '*') {
      next[0] = row[0];
      for (size_t i = 1; i <= name.size(); ++i) next[i] = row[i] || next[i - 1];
    } else {
      for (size_t i = 1; i <= name.size(); ++i) next[i] = row[i - 1] && (p == '?' || p == name[i - 1]);
    }
    row.swap(next);
  }
  return row[name.size()];
}

bool ReferenceMatch(const std::string& name, const std::string& mask, bool caseSensitive) {
  if (mask.empty()) return false;
  const std::string n = caseSensitive ? name : Folded(name);
  const std::string m = caseSensitive ? mask : Folded(mask);
  return Glob(n, m.find('*') == std::string::npos ? m : m + "*");
}

bool PieceMatchesAt(const std::string& name, size_t at, const std::string& piece) {
  if (at + piece.size() > name.size()) return false;
  for (size_t i = 0; i < piece.size(); ++i) {
    if (piece[i] != '?' && piece[i] != name[at + i]) return false;
  }
  return true;
}

// The first position at or after start where piece (which holds no '*') matches.
int ReferenceFind(const std::string& name, const std::string& piece, int start) {
  if (start < 0 || static_cast<size_t>(start) > name.size()) return -1;
  for (size_t at = static_cast<size_t>(start); at + piece.size() <= name.size(); ++at) {
    if (PieceMatchesAt(name, at, piece)) return static_cast<int>(at);
  }
  return -1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 2 * kMaxLength) return 0;
  const bool caseSensitive = data[0] & 1;
  const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
  const size_t cut = rest.find('\0');
  const std::string mask = rest.substr(0, cut);
  const std::string name = cut == std::string::npos ? std::string() : rest.substr(cut + 1);
  // Both are C strings to the matcher: a second NUL ends the name.
  const std::string cName = name.c_str();

  if (MatchFileMask(cName.c_str(), mask.c_str(), caseSensitive) != (ReferenceMatch(cName, mask, caseSensitive) ? 1 : 0)) {
    std::abort();
  }
  // The mask's first piece searched from the ends, the middle and outside the name.
  const std::string piece = mask.substr(0, mask.find('*'));
  const int length = static_cast<int>(cName.size());
  for (const int start : {-1, 0, 1, length / 2, length, length + 1}) {
    if (FindMaskPiece(cName.c_str(), piece.c_str(), start) != ReferenceFind(cName, piece, start)) std::abort();
  }
  if (MatchMaskPrefix(cName.c_str(), piece.c_str()) != (PieceMatchesAt(cName, 0, piece) ? 1 : 0)) std::abort();
  return 0;
}
