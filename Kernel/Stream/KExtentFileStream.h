// A read stream over a file whose bytes lie in runs of sectors of a volume (a
// directory entry's allocation runs, a cluster chain, or the one run of a contiguous
// file). Each piece of a read is one ReadSectors call for exactly the sectors that
// hold it; a run that holds no recorded data gives zeros without a read. Finding the
// run of a position costs nothing when reads go on from where the last one ended,
// and a search over the runs after a seek, so a file of many runs reads in time that
// grows with its size.
#pragma once

#include <vector>

#include "Kernel/Stream/IFileStream.h"
#include "Kernel/Stream/KExtentList.h"

struct FileNode;
class IVolumeIO;

class KExtentFileStream : public IFileStream {
 public:
  // The largest piece one ReadSectors call moves; longer reads take several calls.
  static constexpr u64 kMaxPieceBytes = u64{16} << 20;

  // node gives the name (when it has one) and the size; volume (not owned, it must
  // outlive the stream) gives the bytes per sector, 512 when its geometry cannot be
  // had. Either may be null.
  KExtentFileStream(const FileNode* node, IVolumeIO* volume);

  // Replaces the runs with a copy of runs, in order. 1, or 0 (runs unchanged) without
  // memory.
  int SetExtents(const KExtentList& runs);
  const KExtentList& GetExtents() const { return m_Extents; }
  u32 GetBytesPerSector() const { return m_nBytesPerSector; }

  int Read(void* buffer, u64 length, u64* done) override;

 private:
  // Where the position falls: the run, the sector within it, the byte within that
  // sector, and the bytes of the run from the position on.
  struct RunPosition {
    int run = -1;
    u64 sectorIndex = 0;
    u32 byteOffset = 0;
    u64 left = 0;
  };

  // The run index, or -1 when no run covers the position.
  int LocatePosition(RunPosition* at);
  // piece bytes of the file from position, which lie byteOffset bytes into firstSector,
  // read into out with one ReadSectors call. false when the read or its buffer fails.
  bool ReadPiece(u64 firstSector, u32 byteOffset, u64 piece, u64 position, u8* out);
  // The run that covers the byte at offset, or -1.
  int FindRun(u64 offset) const;
  u64 RunStart(int run) const { return run > 0 ? m_RunEnds[static_cast<size_t>(run - 1)] : 0; }

  KExtentList m_Extents;
  // Where each run's bytes end in the file, held at the largest u64 once the runs
  // pass what 64 bits count (no position reaches there).
  std::vector<u64> m_RunEnds;
  // The run the last position was found in.
  int m_nLastRun = 0;
  IVolumeIO* m_pVolume;
  u32 m_nBytesPerSector = 512;
};
