// Long-name assembly: the parts met before a short entry, kept in up to 20 slots of
// 13 UCS-2 characters, each slot holding its part's characters in reverse so that
// the whole run read backwards gives the name in its written order.
#pragma once

#include <string>

#include "Kernel/Base/Types.h"
#include "Kernel/Fat/FatConstants.h"
#include "Kernel/Fat/FatDirEntry.h"

namespace fat {

constexpr int kLongNameSlotUnits = kLongNameMaxParts * kLongNamePartChars;

struct FatLongNameState {
  u8 previousFirstByte = 0;
  char16_t slots[kLongNameSlotUnits] = {};
  int partCount = 0;

  // Clears everything.
  void Clear();
  // Drops the parts gathered so far.
  void Reset() {
    previousFirstByte = 0;
    partCount = 0;
  }
  // A part starts over when its deleted state differs from the part before it, and
  // when 20 parts are already held.
  void AddPart(const FatDirEntry& part);
  // The gathered name converted to UTF-8 (up to its NUL, at most 519 bytes); empty
  // when there are no parts or the name does not fit.
  std::string GatheredName() const;
};

// Converts UCS-2 text up to its first NUL (or count units) to UTF-8; a surrogate
// pair gives one character, a lone surrogate '_'. False (out empty) when the result
// would exceed maxBytes.
bool Ucs2ToUtf8(const char16_t* units, size_t count, size_t maxBytes, std::string* out);

}  // namespace fat
