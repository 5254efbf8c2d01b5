// Long-name assembly: the parts met before a short entry, kept in up to 20 slots of
// 13 UCS-2 characters, each slot holding its part's characters in reverse so that
// the whole run read backwards gives the name in its written order. A run names its
// short entry only when it is whole: a sector lost amid a name's parts leaves those
// stored after it, which hold the start of the name without its end.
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
  // The first byte (sequence number) and checksum byte of each part, in the order
  // met. Not saved with the rest: a restored run names nothing.
  u8 partFirstBytes[kLongNameMaxParts] = {};
  u8 partChecksums[kLongNameMaxParts] = {};

  // Clears everything.
  void Clear();
  // Drops the parts gathered so far.
  void Reset() {
    previousFirstByte = 0;
    partCount = 0;
  }
  // A part starts over when its deleted state differs from the part before it, when
  // 20 parts are already held, and when it is a live name's last part (stored first).
  void AddPart(const FatDirEntry& part);
  // True when the parts gathered are the whole long name of shortEntry: their
  // checksums match its name, and live parts count down from the one marked last to
  // 1. Deleting overwrites the sequence numbers, and a deleted short entry's first
  // name byte, so deleted parts need only share one checksum.
  bool IsWholeNameOf(const FatDirEntry& shortEntry) const;
  // The gathered name converted to UTF-8 (up to its NUL, at most 519 bytes); empty
  // when there are no parts or the name does not fit.
  std::string GatheredName() const;
};

// Converts UCS-2 text up to its first NUL (or count units) to UTF-8; a surrogate
// pair gives one character, a lone surrogate '_'. False (out empty) when the result
// would exceed maxBytes.
bool Ucs2ToUtf8(const char16_t* units, size_t count, size_t maxBytes, std::string* out);

// The checksum every part of a long name carries of its short entry's 11 name bytes.
u8 LongNameChecksum(const FatDirEntry& shortEntry);

}  // namespace fat
