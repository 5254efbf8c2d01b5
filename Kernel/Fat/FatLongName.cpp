/*
 * Gathers the parts of a long name, checks that they belong to a short entry and converts them to
 * UTF-8. AddPart fills one slot per part; IsWholeNameOf must then confirm the run before
 * GatheredName is used, since the latter joins whatever parts are held.
 */
#include "Kernel/Fat/FatLongName.h"

#include <algorithm>

#include "Kernel/Fat/FatBytes.h"
#include "platform/TextConversion.h"

namespace fat {

bool Ucs2ToUtf8(const char16_t* units, size_t count, size_t maxBytes, std::string* out) {
  out->clear();
  for (size_t i = 0; i < count && units[i] != 0; ++i) {
    const char16_t u = units[i];
    if (platform::IsHighSurrogate(u) && i + 1 < count && platform::IsLowSurrogate(units[i + 1])) {
      platform::AppendUtf8(platform::CombineSurrogates(u, units[i + 1]), out);
      ++i;
    } else if (platform::IsHighSurrogate(u) || platform::IsLowSurrogate(u)) {
      *out += '_';
    } else {
      platform::AppendUtf8(u, out);
    }
    if (out->size() > maxBytes) {
      out->clear();
      return false;
    }
  }
  return true;
}

u8 LongNameChecksum(const FatDirEntry& shortEntry) {
  u8 sum = 0;
  for (u32 i = 0; i < kShortNameBytes; ++i) {
    // Rotates the 8-bit sum right by one, then adds the next byte: 0x41 becomes 0xA0, and adding
    // 0x42 gives 0xE2.
    sum = static_cast<u8>(((sum & 1) << 7) + (sum >> 1) + shortEntry.Bytes()[kEntryName + i]);
  }
  return sum;
}

void FatLongNameState::Clear() {
  previousFirstByte = 0;
  partCount = 0;
  std::fill(std::begin(slots), std::end(slots), u'\0');
  std::fill(std::begin(partFirstBytes), std::end(partFirstBytes), u8{0});
  std::fill(std::begin(partChecksums), std::end(partChecksums), u8{0});
}

void FatLongNameState::AddPart(const FatDirEntry& part) {
  const u8 first = part.FirstByte();
  if ((first == kDeletedMark) != (previousFirstByte == kDeletedMark)) partCount = 0;
  if (first != kDeletedMark && (first & kLongNameLastPart)) partCount = 0;
  // Keeps the slot index below in range, also for a partCount that came from a saved state.
  if (partCount >= kLongNameMaxParts || partCount < 0) partCount = 0;
  char16_t* slot = slots + partCount * kLongNamePartChars;
  for (int k = 0; k < kLongNamePartChars; ++k) {
    slot[kLongNamePartChars - 1 - k] = ReadLe16(part.Bytes() + kLongNameCharOffsets[k]);
  }
  partFirstBytes[partCount] = first;
  partChecksums[partCount] = part.Bytes()[kLongNameChecksum];
  ++partCount;
  previousFirstByte = first;
}

bool FatLongNameState::IsWholeNameOf(const FatDirEntry& shortEntry) const {
  if (partCount <= 0 || partCount > kLongNameMaxParts) return false;
  // AddPart keeps a run all deleted or all live.
  if (partFirstBytes[0] != kDeletedMark) {
    for (int i = 0; i < partCount; ++i) {
      // Parts are stored last first, so three live parts must read 3 with the last-part mark, then
      // 2, then 1.
      const u8 sequence = static_cast<u8>((partCount - i) | (i == 0 ? kLongNameLastPart : 0));
      if (partFirstBytes[i] != sequence) return false;
    }
  }
  // The short name's first byte is lost on deletion, so its checksum cannot be computed; the first
  // part's stands in for it.
  const u8 checksum = shortEntry.IsDeleted() ? partChecksums[0] : LongNameChecksum(shortEntry);
  return std::all_of(partChecksums, partChecksums + partCount, [checksum](u8 c) { return c == checksum; });
}

std::string FatLongNameState::GatheredName() const {
  std::string name;
  if (partCount <= 0 || partCount > kLongNameMaxParts) return name;
  const int units = partCount * kLongNamePartChars;
  char16_t ordered[kLongNameSlotUnits];
  // With two parts, unit 0 comes from slots[25], the first character of the part met last.
  for (int i = 0; i < units; ++i) ordered[i] = slots[units - 1 - i];
  Ucs2ToUtf8(ordered, static_cast<size_t>(units), kMaxNameBytes, &name);
  return name;
}

}  // namespace fat
