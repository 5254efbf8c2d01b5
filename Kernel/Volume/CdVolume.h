// The volume over one optical drive of the device list: reads in pieces of 32 sectors,
// offsets sector numbers by the start of its region, and reports the geometry as the
// readers expect it. Unreadable sectors read as zeros and never fail a read; a piece
// the drive refuses is trimmed (see ReadPiece), and the job's window may act and stop
// the job before every read sent to the drive (BetweenReads.h). During a job
// (ReadJob.h) the volume remembers the sectors its drive refused, which no later read
// of the job asks for, and the sectors a trim gave up untried, which later reads of
// content pass over and reads of structure still ask for (RememberedSectors.h,
// ContentRead.h). No read of a job costs more failed reads than the same read with
// nothing remembered, or gets fewer of the sectors it would then get, but for those a
// read of content passes over.
#pragma once

#include <string>

#include "Kernel/Volume/DeviceRecord.h"
#include "Kernel/Volume/RememberedSectors.h"
#include "Kernel/Volume/VolumeIO.h"

class IDevice;
class ICdDevice;

// Reads sent to the drive since the volume was made, as the drive answered them, and
// the sectors given as zeros without a read because the job remembered them (refused
// earlier, or given up by an earlier trim).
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
  // What the running job remembers.
  const KRememberedSectors& GetRemembered() const { return m_Remembered; }

 private:
  enum class ReadOutcome { kGood, kFailed, kStopped };
  struct Trim;

  // Reads one kind of sector through read; see ReadSectors.
  template <typename ReadFn>
  int ReadInPieces(u64 firstSector, void* buffer, u32 count, u32 sectorSize, ReadFn read);
  // One piece of a request; false when the job stopped (what was not read is zeros).
  template <typename ReadFn>
  bool ReadPiece(ReadFn& read, u64 firstSector, u8* piece, u32 sectors, u32 sectorSize);
  // One read sent to the drive, after the job's window had its moment.
  template <typename ReadFn>
  ReadOutcome ReadOnce(ReadFn& read, u64 sector, u8* at, u32 count);
  // The sectors of a piece that fails, or would, that can still be read; false when
  // the job stopped.
  template <typename ReadFn>
  bool TrimPiece(ReadFn& read, Trim& trim);
  // Sectors [from, to) of the trim's piece in one read; those read well are remembered so.
  template <typename ReadFn>
  ReadOutcome ReadRun(ReadFn& read, Trim& trim, u32 from, u32 to);
  // Sectors [from, to) of the piece, given up earlier in the job, become zeros unasked.
  void PassOver(const Trim& trim, u32 from, u32 to);
  template <typename ReadFn>
  ReadOutcome TrimForward(ReadFn& read, Trim& trim);
  template <typename ReadFn>
  ReadOutcome TrimBackward(ReadFn& read, Trim& trim);
  // The trim's lost sectors become zeros, and the job and its window hear of them.
  void EndTrim(const Trim& trim, bool stopped);
  u64 RegionStart() const;
  ICdDevice* CdDevice() const;
  void ReleaseDevice();

  IDevice* m_pDevice = nullptr;
  DeviceRecord m_record;
  int m_index = 0;
  VolumeReadCounts m_ReadCounts;
  KRememberedSectors m_Remembered;
};
