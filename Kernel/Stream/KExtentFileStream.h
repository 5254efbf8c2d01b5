// A read stream over a file whose bytes lie in runs of sectors of a volume (a
// directory entry's allocation runs, a cluster chain, or the one run of a contiguous
// file). Each piece of a read is one ReadSectors call for exactly the sectors that
// hold it.
#pragma once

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

  // Replaces the runs with a copy of runs, in order. 1, or 0 without memory.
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
  int LocatePosition(RunPosition* at) const;

  KExtentList m_Extents;
  IVolumeIO* m_pVolume;
  u32 m_nBytesPerSector = 512;
};
