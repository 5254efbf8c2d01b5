/*
 * Parses volume descriptors, path-table records and directory records out of sector bytes the
 * caller has already read. Each parser checks sizes first, then fills out with numbers by value
 * and identifiers as spans into the caller's buffer, so reusing that buffer changes them. The
 * descriptor parser reads its embedded root record through the directory-record parser, and a
 * caller walks a directory sector by adding each record's length to the offset.
 */
#include "Kernel/Iso/IsoRecords.h"

#include <cstring>

#include "Kernel/Iso/IsoBytes.h"
#include "Kernel/Iso/IsoConstants.h"

int IsoVolumeDescriptor::Parse(std::span<const u8> sector, IsoVolumeDescriptor* out) {
  if (sector.size() < iso::kSectorSize || !out) return 0;
  const u8* p = sector.data();
  if (std::memcmp(p + iso::kVdStandardId, "CD001", 5) != 0) return 0;
  *out = IsoVolumeDescriptor{};
  out->type = p[iso::kVdType];
  out->volumeFlags = p[iso::kVdVolumeFlags];
  out->volumeId = sector.subspan(iso::kVdVolumeId, iso::kVdVolumeIdLength);
  out->escapes = sector.subspan(iso::kVdEscapeSequences, 32);
  out->volumeSpaceSize = iso::ReadBoth32(p + iso::kVdVolumeSpaceSize, &out->bothEndianMismatch);
  out->pathTableSize = iso::ReadBoth32(p + iso::kVdPathTableSize, &out->bothEndianMismatch);
  out->pathTableLocation = iso::ReadLe32(p + iso::kVdPathTableLocationLe);
  // The record is 34 bytes long; a length byte beyond that would run into other fields.
  IsoDirectoryRecord root;
  if (p[iso::kVdRootDirectoryRecord] == iso::kDrMinLength &&
      IsoDirectoryRecord::Parse(sector.first(iso::kSectorSize), iso::kVdRootDirectoryRecord, &root) ==
          IsoDirectoryRecord::kRecord) {
    // Without a sound root record these fields keep false and 0, and the descriptor is still
    // accepted.
    out->hasRootRecord = true;
    out->rootExtent = root.extent;
    out->rootDataLength = root.dataLength;
  }
  return 1;
}

bool IsoVolumeDescriptor::IsJoliet() const {
  // The size test covers a default-made descriptor, whose escapes span is empty.
  if (type != iso::kDescriptorSupplementary || (volumeFlags & 0x01) != 0 || escapes.size() < 4) return false;
  if (escapes[0] != '%' || escapes[1] != '/' || escapes[3] != 0) return false;
  return escapes[2] == '@' || escapes[2] == 'C' || escapes[2] == 'E';
}

u32 IsoPathTableRecord::Parse(std::span<const u8> bytes, IsoPathTableRecord* out) {
  if (bytes.size() < iso::kPtIdentifier || !out) return 0;
  const u8* p = bytes.data();
  const u32 idLength = p[iso::kPtIdLength];
  // A 3-byte identifier takes 8 + 3 + 1 = 12 bytes. When the last padding byte is missing, the
  // result is one more than bytes holds, so a caller must compare before taking a subspan.
  const u32 used = iso::kPtIdentifier + idLength + (idLength & 1);
  // The padding byte of an odd identifier may be missing at the very end of the table.
  if (iso::kPtIdentifier + idLength > bytes.size()) return 0;
  out->idLength = static_cast<u8>(idLength);
  out->extent = iso::ReadLe32(p + iso::kPtExtent);
  out->parentNumber = iso::ReadLe16(p + iso::kPtParent);
  out->identifier = bytes.subspan(iso::kPtIdentifier, idLength);
  return used;
}

bool IsoDirectoryRecord::IsDirectory() const { return (flags & iso::kDrFlagDirectory) != 0; }

bool IsoDirectoryRecord::IsMultiExtent() const { return (flags & iso::kDrFlagMultiExtent) != 0; }

bool IsoDirectoryRecord::IsAssociated() const { return (flags & iso::kDrFlagAssociated) != 0; }

IsoDirectoryRecord::ParseResult IsoDirectoryRecord::Parse(std::span<const u8> sector, u32 offset,
                                                          IsoDirectoryRecord* out) {
  // This test must precede the length check below, where sector.size() - offset would otherwise
  // wrap around.
  if (!out || offset >= sector.size()) return kEnd;
  const u32 length = sector[offset];
  if (length == 0) return kEnd;
  if (length < iso::kDrMinLength || length > sector.size() - offset) return kBroken;
  const std::span<const u8> record = sector.subspan(offset, length);
  const u8* p = record.data();

  *out = IsoDirectoryRecord{};
  // Set before the identifier is checked, because a caller skips a kBadRecord by this length.
  // After kEnd or kBroken, out is left untouched.
  out->length = static_cast<u8>(length);
  const u32 idLength = p[iso::kDrIdLength];
  // A 34-byte record has room for a 1-byte identifier only; a longer one would read into the next
  // record.
  if (idLength == 0 || iso::kDrIdentifier + idLength > length) return kBadRecord;
  out->extent = iso::ReadBoth32(p + iso::kDrExtent, &out->bothEndianMismatch);
  out->dataLength = iso::ReadBoth32(p + iso::kDrDataLength, &out->bothEndianMismatch);
  out->date = IsoRecordingDate::FromBytes(record.subspan(iso::kDrDate, 7));
  out->flags = p[iso::kDrFlags];
  out->identifier = record.subspan(iso::kDrIdentifier, idLength);
  return kRecord;
}
