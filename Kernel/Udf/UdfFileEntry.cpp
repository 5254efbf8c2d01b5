#include "Kernel/Udf/UdfFileEntry.h"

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

// The runs of a descriptor area of the given type. Every descriptor counts as
// recorded data whatever its extent type, except type 3, which names the next area.
int AppendDescriptors(const u8* area, u32 areaBytes, u32 allocationType, u64 partitionStart,
                      KExtentList* out, UdfContinuation* next) {
  *next = UdfContinuation{};
  const u32 size = DescriptorBytes(allocationType);
  if (size == 0) return 1;
  const u32 count = areaBytes / size;
  for (u32 i = 0; i < count; ++i) {
    const u8* ad = area + u64{i} * size;
    const u32 word = ReadLe32(ad);
    const u32 length = word & kExtentLengthMask;
    if (length == 0) break;
    const u32 block = ReadLe32(ad + (allocationType == kAdExtended ? 12 : 4));
    if ((word >> 30) == kExtentTypeContinuation) {
      *next = UdfContinuation{true, block, length};
      break;
    }
    if (!out->Add(partitionStart + block, static_cast<u32>(BlocksFor(length)))) return 0;
  }
  return 1;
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
  const u64 blocks = ReadLe64(p + layout->blocksRecorded);
  if (blocks != 0 && blocks != BlocksFor(ReadLe64(p + kEntryInformationLength))) return false;
  return IsUdfTimestampSane(p + layout->accessTime) &&
         IsUdfTimestampSane(p + layout->modificationTime) &&
         IsUdfTimestampSane(p + layout->attributeTime);
}

}  // namespace udf
