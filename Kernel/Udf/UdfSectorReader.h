// Reads for the UDF walkers, every one bounded: a buffer never holds more sectors
// than the cap or the medium, and the directories of one listing or one rebuild are
// read within a budget of sectors (the medium's size, since the directories of a disc
// lie in distinct sectors of it), so entries naming the same runs again and again
// cannot make a walk read without end.
#pragma once

#include <memory>
#include <span>

#include "Kernel/Base/Types.h"
#include "Kernel/Stream/KExtentList.h"
#include "Kernel/Udf/UdfFileEntry.h"

class IVolumeIO;

namespace udf {

class UdfSectorReader {
 public:
  // The directory budget when the medium's size is not known: 2 GiB.
  static constexpr u64 kUnknownMediumBudget = 1048576;

  // Takes the volume's sector size and sector count from its geometry (2048 and
  // unknown without one).
  void SetVolume(IVolumeIO* volume);
  IVolumeIO* GetVolume() const { return m_pVolume; }
  u32 GetBytesPerSector() const { return m_nBytesPerSector; }
  u64 GetMediumSectors() const { return m_nMediumSectors; }

  // count sectors at sector into a new buffer, or null when the read fails, the
  // count is 0 or above the cap, or memory runs out.
  std::unique_ptr<u8[]> ReadSectors(u64 sector, u32 count) const;
  // The sectors an entry's runs name, in order, into one buffer of 2048 bytes per
  // sector; null when they name none, more than the medium or the cap holds, or
  // memory runs out. A run that cannot be read, or that holds no recorded data, is
  // left as zeros.
  std::unique_ptr<u8[]> ReadExtents(const KExtentList& extents, u64* bytes) const;

  void ResetDirectoryBudget();
  // ReadExtents within the directory budget.
  std::unique_ptr<u8[]> ReadDirectoryExtents(const KExtentList& extents, u64* bytes);

  // Parses the entry with runs measured from partitionStart and follows its
  // allocation extent descriptors, so that extents holds every run.
  [[nodiscard]] bool ParseEntry(std::span<const u8> bytes, u64 partitionStart, UdfParsedEntry* out) const;

 private:
  // Bytes of one sector in a read buffer: never less than a logical block.
  u32 SectorBufferBytes() const;
  // The most sectors one buffer may take: the cap, and the medium when known.
  u64 BufferSectorLimit() const;
  void FollowContinuations(u64 partitionStart, UdfParsedEntry* entry) const;

  IVolumeIO* m_pVolume = nullptr;
  u32 m_nBytesPerSector = 2048;
  u64 m_nMediumSectors = 0;  // 0: unknown
  u64 m_nDirectoryBudget = 0;
};

// Sectors to read for an entry whose ICB is icbLength bytes long: 1 to the cap.
u32 EntrySectors(u32 icbLength);

}  // namespace udf
