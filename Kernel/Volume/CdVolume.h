// The volume over one optical drive of the device list: reads in pieces of 32 sectors,
// offsets sector numbers by the start of its region, and reports the geometry as the
// readers expect it. Unreadable sectors read as zeros and never fail a read; a piece
// the drive refuses is trimmed (see ReadInPieces), and the job's window may act and
// stop the job before every read sent to the drive (BetweenReads.h). During a job
// (ReadJob.h) the sectors the drive refused are remembered and never asked for again.
#pragma once

#include <string>

#include "Kernel/Volume/DeviceRecord.h"
#include "Kernel/Volume/RefusedSectors.h"
#include "Kernel/Volume/VolumeIO.h"

class IDevice;
class ICdDevice;

// Reads sent to the drive since the volume was made, as the drive answered them, and
// the sectors given as zeros without a read because the drive had refused them earlier
// in the same job.
struct VolumeReadCounts {
  u64 good = 0;
  u64 failed = 0;
  u64 remembered = 0;
};

class KCdVolume : public IVolumeIO {
 public:
  static constexpr u32 kPieceSectors = 32;

  KCdVolume() = default;
  ~KCdVolume() override;
  KCdVolume(const KCdVolume&) = delete;
  KCdVolume& operator=(const KCdVolume&) = delete;

  int ReadSectors(u64 firstSector, void* buffer, u32 count) noexcept override;
  int GetDeviceType(int* out) override;
  int GetVolumeType(int* out) override;
  int GetGeometry(VolumeGeometry* out) override;
  int GetDescription(std::string* out) override;
  int Reserved6() override;
  int GetIndex() override;
  int GetName(std::string* out) override;
  int Open(const DeviceRecord* record, int index) override;

  int ReadRawSectors(u64 firstSector, void* buffer, u32 count) override;
  int GetTrackCount() override;
  int GetTrackInfo(int index, i64* start, i64* length, int* isAudio) override;
  int GetTotalBytes(i64* out) override;

  const VolumeReadCounts& GetReadCounts() const { return m_ReadCounts; }
  // Ranges of refused sectors the running job remembers.
  size_t GetRefusedRangeCount() const { return m_Refused.RangeCount(); }

 private:
  // Reads one kind of sector through read; see ReadSectors.
  template <typename ReadFn>
  int ReadInPieces(u64 firstSector, void* buffer, u32 count, u32 sectorSize, ReadFn read);
  // Reads sectors none of which the job remembers as refused, in pieces; false when
  // the job stopped (what was not read is zeros).
  template <typename ReadFn>
  bool ReadRun(ReadFn& read, u64 firstSector, u8* at, u32 count, u32 sectorSize);
  enum class ReadOutcome { kGood, kFailed, kStopped };
  // One read sent to the drive, after the job's window had its moment.
  template <typename ReadFn>
  ReadOutcome ReadOnce(ReadFn& read, u64 sector, u8* at, u32 count);
  // The sectors of a failed piece that can still be read; false when the job stopped.
  template <typename ReadFn>
  bool TrimFailedPiece(ReadFn& read, u64 firstSector, u8* piece, u32 sectors, u32 sectorSize);
  // The drive refused [firstSector, firstSector + count) (the volume's numbers): the
  // job remembers it and its window hears of it.
  void Refused(u64 firstSector, u32 count, u32 sectorSize);
  // A memory kept by an earlier job, or outside every job, is forgotten.
  void ForgetEarlierJobs();
  u64 RegionStart() const;
  ICdDevice* CdDevice() const;
  void ReleaseDevice();

  IDevice* m_pDevice = nullptr;
  DeviceRecord m_record;
  int m_index = 0;
  VolumeReadCounts m_ReadCounts;
  // Sectors the drive refused during m_nRefusedJob (never 0 while it holds any).
  KRefusedSectors m_Refused;
  u64 m_nRefusedJob = 0;
};
