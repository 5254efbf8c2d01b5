/*
 * Turns sector numbers and runs into owned memory buffers for the UDF parsers, with a size check
 * before each allocation. SetVolume comes first, because the limits and buffer sizes used by the
 * reads come from the geometry it stores. ParseEntry decodes an entry its caller has already read
 * and then fetches further sectors itself to complete the list of runs. That list goes to
 * ReadExtents, or for directories to ReadDirectoryExtents, which draws on a budget that is 0 until
 * ResetDirectoryBudget fills it.
 */
#include "Kernel/Udf/UdfSectorReader.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <unordered_set>

#include "platform/Win32Error.h"
#include "Kernel/Udf/UdfBytes.h"
#include "Kernel/Udf/UdfConstants.h"
#include "Kernel/Volume/SectorsOrZeros.h"
#include "Kernel/Volume/VolumeIO.h"

namespace udf {

void UdfSectorReader::SetVolume(IVolumeIO* volume) {
  m_pVolume = volume;
  m_nBytesPerSector = 2048;
  m_nMediumSectors = 0;
  VolumeGeometry geometry{};
  if (volume && volume->GetGeometry(&geometry) == platform::kErrorSuccess) {
    // A reported sector size of 0 keeps the 2048 set above, while the sector count is still taken.
    if (geometry.bytesPerSector != 0) m_nBytesPerSector = geometry.bytesPerSector;
    m_nMediumSectors = geometry.totalSectors;
  }
}

u32 EntrySectors(u32 icbLength) {
  const u64 sectors = BlocksFor(icbLength);
  // The lower bound of 1 matters because ReadSectors refuses a count of 0.
  return static_cast<u32>(std::clamp<u64>(sectors, 1, kMaxEntrySectors));
}

// Callers view one sector as a whole 2048-byte block, so a volume of 512-byte sectors still gets
// 2048 bytes for each.
u32 UdfSectorReader::SectorBufferBytes() const { return std::max(m_nBytesPerSector, kBlockBytes); }

u64 UdfSectorReader::BufferSectorLimit() const {
  if (m_nMediumSectors != 0) return std::min<u64>(kMaxBufferSectors, m_nMediumSectors);
  return kMaxBufferSectors;
}

std::unique_ptr<u8[]> UdfSectorReader::ReadSectors(u64 sector, u32 count) const {
  if (!m_pVolume || count == 0 || count > BufferSectorLimit()) return nullptr;
  std::unique_ptr<u8[]> buffer(new (std::nothrow) u8[u64{count} * SectorBufferBytes()]);
  if (!buffer) return nullptr;
  if (m_pVolume->ReadSectors(sector, buffer.get(), count) != platform::kErrorSuccess) return nullptr;
  return buffer;
}

std::unique_ptr<u8[]> UdfSectorReader::ReadExtents(const KExtentList& extents, u64* bytes) const {
  *bytes = 0;
  if (!m_pVolume) return nullptr;
  u64 total = 0;
  u32 largest = 0;
  for (const SectorExtent& extent : extents) {
    total += extent.count;
    // Runs without recorded data are zeroed at exactly 2048 bytes per sector, so they need no
    // slack.
    if (extent.recorded) largest = std::max(largest, extent.count);
  }
  if (total == 0 || total > BufferSectorLimit()) return nullptr;
  // Each read fills count sectors of the volume's size; on a volume of sectors
  // larger than a block the last read may run past 2048 bytes per sector.
  const u64 slack = u64{largest} * (SectorBufferBytes() - kBlockBytes);
  // With 4096-byte sectors and runs of 3 and 2, this is 5 * 2048 + 3 * 2048 = 16384 bytes; the
  // last read starts at 6144 and may fill 8192, ending at 14336.
  std::unique_ptr<u8[]> buffer(new (std::nothrow) u8[total * kBlockBytes + slack]);
  if (!buffer) return nullptr;
  u64 offset = 0;
  for (const SectorExtent& extent : extents) {
    if (extent.count == 0) continue;
    if (!extent.recorded) {
      std::memset(buffer.get() + offset, 0, u64{extent.count} * kBlockBytes);
    } else {
      // What cannot be read holds no descriptor, as a drive's unreadable sector does.
      ReadSectorsOrZeros(m_pVolume, extent.start, buffer.get() + offset, extent.count, kBlockBytes);
    }
    offset += u64{extent.count} * kBlockBytes;
  }
  *bytes = total * kBlockBytes;
  return buffer;
}

// Call this before each listing or rebuild, since nothing else refills the budget.
void UdfSectorReader::ResetDirectoryBudget() {
  m_nDirectoryBudget = m_nMediumSectors != 0 ? m_nMediumSectors : kUnknownMediumBudget;
}

std::unique_ptr<u8[]> UdfSectorReader::ReadDirectoryExtents(const KExtentList& extents, u64* bytes) {
  *bytes = 0;
  u64 sectors = 0;
  for (const SectorExtent& extent : extents) sectors += extent.count;
  // A refusal costs nothing, but a read is charged even if it fails afterwards. From a budget of
  // 100, a directory of 60 leaves 40; one of 50 is then refused, and one of 40 still fits.
  if (sectors > m_nDirectoryBudget) return nullptr;
  m_nDirectoryBudget -= sectors;
  return ReadExtents(extents, bytes);
}

bool UdfSectorReader::ParseEntry(std::span<const u8> bytes, u64 partitionStart, UdfParsedEntry* out) const {
  if (!ParseFileEntry(bytes, partitionStart, out)) return false;
  // A broken chain does not fail the entry: the runs gathered up to the break stay in extents.
  FollowContinuations(partitionStart, out);
  return true;
}

void UdfSectorReader::FollowContinuations(u64 partitionStart, UdfParsedEntry* entry) const {
  std::unordered_set<u32> seen;
  UdfContinuation next = entry->continuation;
  for (u32 step = 0; next.present && step < kMaxContinuations; ++step) {
    // A block met twice means the chain loops, and following it would add the same runs again.
    if (!seen.insert(next.block).second) break;
    const std::unique_ptr<u8[]> sector = ReadSectors(partitionStart + next.block, 1);
    if (!sector) break;
    // The length comes from the disc, so it is held to the one block that was read: 5000 gives
    // 2048, and 0 is raised to kAedDescriptorArea.
    const u32 bytes = std::min<u32>(kBlockBytes, std::max<u32>(next.length, kAedDescriptorArea));
    UdfContinuation after;
    if (!ParseAllocationExtent(std::span<const u8>(sector.get(), bytes), entry->allocationType,
                               partitionStart, &entry->extents, &after)) {
      break;
    }
    next = after;
  }
}

}  // namespace udf
