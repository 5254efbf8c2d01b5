// The ISO9660 records over one 2048-byte sector: as a volume descriptor (and its
// label), as a path table, as a directory (every record and its names and date) and
// through the Full Scan's sieve. Shorter input is zero-filled to a sector; the sieve
// also sees the input at its own length.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "Kernel/Iso/IsoConstants.h"
#include "Kernel/Iso/IsoDate.h"
#include "Kernel/Iso/IsoDirectorySieve.h"
#include "Kernel/Iso/IsoEntry.h"
#include "Kernel/Iso/IsoNames.h"
#include "Kernel/Iso/IsoRecords.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::array<u8, iso::kSectorSize> buffer{};
  std::memcpy(buffer.data(), data, std::min<size_t>(size, buffer.size()));
  const std::span<const u8> sector(buffer);

  IsoVolumeDescriptor descriptor;
  if (IsoVolumeDescriptor::Parse(sector, &descriptor)) {
    const bool joliet = descriptor.IsJoliet();
    IsoLabelFromVolumeId(descriptor.volumeId, joliet);
    IsoLabelFromVolumeId(descriptor.volumeId, !joliet);
  }

  for (u32 offset = 0; offset < sector.size();) {
    IsoPathTableRecord record;
    const u32 used = IsoPathTableRecord::Parse(sector.subspan(offset), &record);
    if (used == 0) break;
    IsoPathTableName(record.identifier, false);
    IsoPathTableName(record.identifier, true);
    offset += used;
  }

  for (u32 offset = 0;;) {
    IsoDirectoryRecord record;
    const auto parsed = IsoDirectoryRecord::Parse(sector, offset, &record);
    if (parsed == IsoDirectoryRecord::kEnd || parsed == IsoDirectoryRecord::kBroken) break;
    offset += record.length;
    if (parsed == IsoDirectoryRecord::kBadRecord) continue;
    IsoDirectoryRecordName(record.identifier, false);
    IsoDirectoryRecordName(record.identifier, true);
    IsoFullScanName(record.identifier);
    IsoLooksLikeUcs2(record.identifier);
    IsoDateToFileTime(record.date);
    record.date.IsPlausible(255);
    IsoEntry entry;
    entry.hasData = true;
    entry.isDirectory = record.IsDirectory();
    entry.dataLength = record.dataLength;
    entry.extent = record.extent;
    IsoEntryFitsMedium(entry, 0);
    IsoEntryFitsMedium(entry, 100);
  }

  const std::span<const u8> input(data, size);
  u32 length = 0;
  for (u64 number : {u64{0}, u64{descriptor.pathTableLocation}, u64{0xFFFFFFFF}}) {
    IsoIsDirectoryStart(sector, number, 255, &length);
    IsoIsDirectoryStart(input, number, 255, &length);
  }
  if (size >= 4) {
    const u32 own = u32{data[2]} | u32{data[3]} << 8 | (size >= 6 ? u32{data[4]} << 16 | u32{data[5]} << 24 : 0);
    IsoIsDirectoryStart(sector, own, 255, &length);
  }
  IsoCountRecords(sector);
  IsoCountRecords(input);
  return 0;
}
