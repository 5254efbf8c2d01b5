#include "Kernel/Udf/UdfFileEntry.h"

#include <algorithm>

#include "Kernel/Udf/UdfBytes.h"
#include "Kernel/Udf/UdfConstants.h"
#include "Kernel/Udf/UdfTag.h"

namespace udf {

namespace {

struct EntryLayout {
  u32 blocksRecorded;
  u32 accessTime;
  u32 modificationTime;
  u32 attributeTime;
  u32 lengthEa;
  u32 lengthAd;
  u32 descriptorArea;
};

constexpr EntryLayout kFileEntryLayout = {kFeBlocksRecorded, kFeAccessTime, kFeModificationTime,
                                          kFeAttributeTime,  kFeLengthEa,   kFeLengthAd,
                                          kFeDescriptorArea};
constexpr EntryLayout kExtendedEntryLayout = {
    kEfeBlocksRecorded, kEfeAccessTime, kEfeModificationTime, kEfeAttributeTime,
    kEfeLengthEa,       kEfeLengthAd,   kEfeDescriptorArea};

const EntryLayout* LayoutOf(u16 identifier) {
  if (identifier == kTagFileEntry) return &kFileEntryLayout;
  if (identifier == kTagExtendedFileEntry) return &kExtendedEntryLayout;
  return nullptr;
}

u32 DescriptorBytes(u32 allocationType) {
  switch (allocationType) {
    case kAdShort:
      return kShortAdBytes;
    case kAdLong:
      return kLongAdBytes;
    case kAdExtended:
      return kExtendedAdBytes;
    default:
      return 0;
  }
}

// One allocation descriptor of an area: its extent type, its length in bytes, how many
// of those bytes hold recorded data, and its logical block.
struct Descriptor {
  u32 type;
  u32 length;
  u32 recorded;
  u32 block;
};

// Hands visit each descriptor of an area of the given type, up to one of length 0; a
// false from visit ends the walk.
template <typename Visit>
void ForEachDescriptor(const u8* area, u32 areaBytes, u32 allocationType, Visit visit) {
  const u32 size = DescriptorBytes(allocationType);
  if (size == 0) return;
  const u32 count = areaBytes / size;
  for (u32 i = 0; i < count; ++i) {
    const u8* ad = area + u64{i} * size;
    const u32 word = ReadLe32(ad);
    const u32 length = word & kExtentLengthMask;
    if (length == 0) return;
    const u32 type = word >> 30;
    u32 recorded = type == kExtentTypeRecorded ? length : 0;
    // An extended descriptor says how much of a recorded extent was written; the
    // rest of it reads as zeros.
    if (allocationType == kAdExtended && type == kExtentTypeRecorded) {
      recorded = std::min(recorded, ReadLe32(ad + 4) & kExtentLengthMask);
    }
    const u32 block = ReadLe32(ad + (allocationType == kAdExtended ? 12 : 4));
    if (!visit(Descriptor{type, length, recorded, block})) return;
  }
}

// The runs of a descriptor area of the given type, up to one of type 3, which names the
// next area. The blocks of an extent that hold no recorded data are a run of zeros,
// never read: its address means nothing, or names space nobody wrote.
int AppendDescriptors(const u8* area, u32 areaBytes, u32 allocationType, u64 partitionStart,
                      KExtentList* out, UdfContinuation* next) {
  *next = UdfContinuation{};
  int result = 1;
  ForEachDescriptor(area, areaBytes, allocationType, [&](const Descriptor& ad) {
    if (ad.type == kExtentTypeContinuation) {
      *next = UdfContinuation{true, ad.block, ad.length};
      return false;
    }
    const u32 blocks = static_cast<u32>(BlocksFor(ad.length));
    const u32 recordedBlocks = static_cast<u32>(BlocksFor(ad.recorded));
    if (recordedBlocks > 0 && !out->Add(partitionStart + ad.block, recordedBlocks)) {
      result = 0;
      return false;
    }
    if (blocks > recordedBlocks && !out->Add(SectorExtent{0, blocks - recordedBlocks, false})) {
      result = 0;
      return false;
    }
    return true;
  });
  return result;
}

// Whether the descriptors held in the entry itself name an extent, or part of one,
// that holds no recorded data.
bool NamesUnrecordedExtent(std::span<const u8> bytes, const EntryLayout& layout) {
  const u8* p = bytes.data();
  const u32 allocationType = ReadLe16(p + kIcbFlags) & 7;
  const u64 areaStart = layout.descriptorArea + u64{ReadLe32(p + layout.lengthEa)};
  const u64 lengthAd = ReadLe32(p + layout.lengthAd);
  if (areaStart + lengthAd > bytes.size()) return false;
  bool unrecorded = false;
  ForEachDescriptor(p + areaStart, static_cast<u32>(lengthAd), allocationType, [&](const Descriptor& ad) {
    unrecorded = ad.type != kExtentTypeContinuation && ad.recorded < ad.length;
    return !unrecorded && ad.type != kExtentTypeContinuation;
  });
  return unrecorded;
}

}  // namespace

int ParseFileEntry(std::span<const u8> bytes, u64 partitionStart, UdfParsedEntry* out) {
  out->extents.Clear();
  *out = UdfParsedEntry{};
  if (bytes.size() > kBlockBytes) bytes = bytes.first(kBlockBytes);
  UdfTag tag;
  if (!IsSoundDescriptor(bytes, 0, &tag)) return 0;
  const EntryLayout* layout = LayoutOf(tag.identifier);
  if (!layout || bytes.size() < layout->descriptorArea) return 0;
  const u8* p = bytes.data();
  out->tagIdentifier = tag.identifier;
  out->tagLocation = tag.location;
  out->fileType = p[kIcbFileType];
  UdfTimestampToSystemTime(p + layout->modificationTime, &out->modifiedTime);
  out->modified = SystemTimeToFileTime(out->modifiedTime);

  out->allocationType = ReadLe16(p + kIcbFlags) & 7;
  if (out->allocationType > kAdEmbedded) return 0;
  out->size = ReadLe64(p + kEntryInformationLength);

  const u64 lengthEa = ReadLe32(p + layout->lengthEa);
  const u64 lengthAd = ReadLe32(p + layout->lengthAd);
  const u64 areaStart = layout->descriptorArea + lengthEa;
  if (areaStart + lengthAd > bytes.size()) return 0;
  const u8* area = p + areaStart;
  if (out->allocationType == kAdEmbedded) {
    out->embedded = area;
    out->embeddedBytes = static_cast<u32>(lengthAd);
    return 1;
  }
  return AppendDescriptors(area, static_cast<u32>(lengthAd), out->allocationType, partitionStart,
                           &out->extents, &out->continuation);
}

int ParseAllocationExtent(std::span<const u8> bytes, u32 allocationType, u64 partitionStart,
                          KExtentList* out, UdfContinuation* next) {
  *next = UdfContinuation{};
  if (bytes.size() > kBlockBytes) bytes = bytes.first(kBlockBytes);
  if (!IsSoundDescriptor(bytes, kTagAllocationExtent)) return 0;
  if (bytes.size() < kAedDescriptorArea) return 0;
  const u64 lengthAd = ReadLe32(bytes.data() + kAedLengthAd);
  if (kAedDescriptorArea + lengthAd > bytes.size()) return 0;
  return AppendDescriptors(bytes.data() + kAedDescriptorArea, static_cast<u32>(lengthAd),
                           allocationType, partitionStart, out, next);
}

bool IsFileEntrySane(std::span<const u8> bytes) {
  if (bytes.size() > kBlockBytes) bytes = bytes.first(kBlockBytes);
  UdfTag tag;
  if (!IsSoundDescriptor(bytes, 0, &tag)) return false;
  const EntryLayout* layout = LayoutOf(tag.identifier);
  if (!layout || bytes.size() < layout->descriptorArea) return false;
  const u8* p = bytes.data();
  // Blocks recorded counts the blocks that hold the file's data; a file with holes
  // records fewer than its size spans.
  const u64 blocks = ReadLe64(p + layout->blocksRecorded);
  const u64 spanned = BlocksFor(ReadLe64(p + kEntryInformationLength));
  if (blocks != 0 && blocks != spanned && !(blocks < spanned && NamesUnrecordedExtent(bytes, *layout))) {
    return false;
  }
  return IsUdfTimestampSane(p + layout->accessTime) &&
         IsUdfTimestampSane(p + layout->modificationTime) &&
         IsUdfTimestampSane(p + layout->attributeTime);
}

}  // namespace udf
