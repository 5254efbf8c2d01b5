/*
 * Turns single sectors into the few numbers and names that the walk from anchor to root directory
 * needs. The parsers share one order: cut the sector to a block and require it to reach the
 * furthest field read, check the descriptor, and only then write the results. A parser that
 * answers 0 has therefore left the caller's struct as it was.
 */
#include "Kernel/Udf/UdfVolumeDescriptors.h"

#include <cstring>

#include "Kernel/Udf/UdfBytes.h"
#include "Kernel/Udf/UdfTag.h"
#include "Kernel/Udf/UdfText.h"

namespace udf {

namespace {

// The sector limited to one logical block, when it holds at least minimum bytes.
bool Bounded(std::span<const u8>* sector, size_t minimum) {
  // Narrows the caller's span itself, so the descriptor check and the pattern search that follow
  // see one block at most, even when a larger buffer was passed.
  if (sector->size() > kBlockBytes) *sector = sector->first(kBlockBytes);
  return sector->size() >= minimum;
}

constexpr char kVirtualPartition[] = "Virtual Partition";

}  // namespace

int ParseAnchor(std::span<const u8> sector, UdfAnchor* out) {
  if (!Bounded(&sector, kAnchorReserveLocation + 4)) return 0;
  if (!IsSoundDescriptor(sector, kTagAnchor)) return 0;
  const u8* p = sector.data();
  out->mainLength = ReadLe32(p + kAnchorMainLength);
  out->mainLocation = ReadLe32(p + kAnchorMainLocation);
  out->reserveLength = ReadLe32(p + kAnchorReserveLength);
  out->reserveLocation = ReadLe32(p + kAnchorReserveLocation);
  return 1;
}

int ParsePartitionDescriptor(std::span<const u8> sector, UdfPartitionInfo* out) {
  if (!Bounded(&sector, kPartitionLength + 4)) return 0;
  if (!IsSoundDescriptor(sector, kTagPartition)) return 0;
  out->start = ReadLe32(sector.data() + kPartitionStart);
  out->length = ReadLe32(sector.data() + kPartitionLength);
  return 1;
}

int ParseLogicalVolumeDescriptor(std::span<const u8> sector, UdfLogicalVolumeInfo* out) {
  if (!Bounded(&sector, kLvFileSetBlock + 4)) return 0;
  if (!IsSoundDescriptor(sector, kTagLogicalVolume)) return 0;
  const u8* p = sector.data();
  // The raw bytes are kept beside the decoded name because ParseVat compares the identifier's
  // first four bytes with a table's header.
  std::memcpy(out->identifier, p + kLvIdentifier, kLvIdentifierBytes);
  // The last byte of the field is the d-string's own length, not a character.
  DecodeDString(out->identifier, static_cast<int>(kLvIdentifierBytes) - 2, &out->name);
  out->blockSize = ReadLe32(p + kLvBlockSize);
  out->fileSetLength = ReadLe32(p + kLvFileSetLength);
  out->fileSetBlock = ReadLe32(p + kLvFileSetBlock);
  // sizeof counts the terminating zero, so one is taken off to search for the 17 characters alone.
  out->isVirtual =
      FindBytePattern(p, sector.size(), kVirtualPartition, sizeof(kVirtualPartition) - 1, 1) != 0;
  return 1;
}

int ParseFileSetDescriptor(std::span<const u8> sector, UdfFileSetInfo* out) {
  if (!Bounded(&sector, kFsdRootBlock + 4)) return 0;
  if (!IsSoundDescriptor(sector, kTagFileSet)) return 0;
  // The top two bits of a recorded extent length give the extent's type, not bytes, so they are
  // masked off: 0x40000800 becomes 2048.
  out->rootLength = ReadLe32(sector.data() + kFsdRootLength) & kExtentLengthMask;
  out->rootBlock = ReadLe32(sector.data() + kFsdRootBlock);
  return 1;
}

}  // namespace udf
