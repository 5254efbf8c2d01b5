#include "Kernel/Stream/KExtentFileStream.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "Kernel/FileNode/FileNode.h"
#include "Kernel/Volume/ContentRead.h"
#include "Kernel/Volume/VolumeIO.h"

namespace {

constexpr u32 kDefaultBytesPerSector = 512;

}  // namespace

KExtentFileStream::KExtentFileStream(const FileNode* node, IVolumeIO* volume)
    : m_pVolume(volume) {
  if (node) {
    if (node->name) SetName(node->name);
    SetFileSize(node->size);
  }
  if (volume) {
    VolumeGeometry geometry{};
    if (volume->GetGeometry(&geometry) == 0 && geometry.bytesPerSector != 0) {
      m_nBytesPerSector = geometry.bytesPerSector;
    } else {
      m_nBytesPerSector = kDefaultBytesPerSector;
    }
  }
}

int KExtentFileStream::SetExtents(const KExtentList& runs) {
  std::vector<u64> ends;
  try {
    ends.reserve(static_cast<size_t>(runs.GetCount()));
  } catch (const std::bad_alloc&) {
    return 0;
  }
  const u64 bytesPerSector = m_nBytesPerSector;
  u64 end = 0;
  for (const SectorExtent& run : runs) {
    const u64 runBytes = u64{run.count} * bytesPerSector;
    end = runBytes > UINT64_MAX - end ? UINT64_MAX : end + runBytes;
    ends.push_back(end);
  }
  if (!m_Extents.Assign(runs)) return 0;
  m_RunEnds.swap(ends);
  m_nLastRun = 0;
  return 1;
}

int KExtentFileStream::FindRun(u64 offset) const {
  // The first run that ends past the offset; runs of no sectors end where they start.
  const auto it = std::upper_bound(m_RunEnds.begin(), m_RunEnds.end(), offset);
  return it == m_RunEnds.end() ? -1 : static_cast<int>(it - m_RunEnds.begin());
}

int KExtentFileStream::LocatePosition(RunPosition* at) {
  const u64 position = static_cast<u64>(GetPosition());
  const int count = static_cast<int>(m_RunEnds.size());
  const auto covers = [&](int run) {
    return run < count && RunStart(run) <= position && position < m_RunEnds[static_cast<size_t>(run)];
  };
  // A read goes on in the run it was in, or the next one.
  int run = -1;
  if (covers(m_nLastRun)) {
    run = m_nLastRun;
  } else if (covers(m_nLastRun + 1)) {
    run = m_nLastRun + 1;
  } else {
    run = FindRun(position);
  }
  at->run = run;
  if (run < 0) return -1;
  m_nLastRun = run;
  const u64 into = position - RunStart(run);
  const u64 bytesPerSector = m_nBytesPerSector;
  at->sectorIndex = into / bytesPerSector;
  at->byteOffset = static_cast<u32>(into % bytesPerSector);
  at->left = m_RunEnds[static_cast<size_t>(run)] - position;
  return run;
}

bool KExtentFileStream::ReadPiece(u64 firstSector, u32 byteOffset, u64 piece, u64 position, u8* out) {
  const u64 bytesPerSector = m_nBytesPerSector;
  // Exactly the sectors that hold the piece: asking for one more would reach past the
  // end of the medium when the file ends in its last sector, and the volume answers
  // such a read with zeros for every sector of it.
  const u64 sectors = (byteOffset + piece + bytesPerSector - 1) / bytesPerSector;
  // The optical volume states 512-byte sectors for a drive that does not say 2048 but
  // its reads still deliver 2048-byte ones: the block holds those at least.
  const u64 readBytes = sectors * std::max<u64>(bytesPerSector, kRawVolumeSectorBytes);
  std::unique_ptr<u8[]> block(new (std::nothrow) u8[readBytes]);
  if (!block) return false;
  KContentReadScope fileData({firstSector, byteOffset, piece, position});
  if (m_pVolume->ReadSectors(firstSector, block.get(), static_cast<u32>(sectors)) != 0) return false;
  std::memcpy(out, block.get() + byteOffset, static_cast<size_t>(piece));
  return true;
}

int KExtentFileStream::Read(void* buffer, u64 length, u64* done) {
  if (!m_pVolume || !buffer) return kStreamError;
  RunPosition at;
  if (LocatePosition(&at) < 0) return kStreamError;

  const u64 bytesPerSector = m_nBytesPerSector;
  const u64 pieceLimit = std::max<u64>(1, kMaxPieceBytes / bytesPerSector) * bytesPerSector;
  u8* out = static_cast<u8*>(buffer);
  u64 total = 0;
  for (;;) {
    const u64 position = static_cast<u64>(GetPosition());
    const u64 size = static_cast<u64>(GetFileSize());
    const u64 fileLeft = position < size ? size - position : 0;
    const u64 piece = std::min({at.left, length - total, fileLeft, pieceLimit - at.byteOffset});
    if (piece > 0) {
      const SectorExtent& run = m_Extents.GetAt(at.run);
      if (!run.recorded) {
        std::memset(out, 0, static_cast<size_t>(piece));
      } else if (!ReadPiece(run.start + at.sectorIndex, at.byteOffset, piece, position, out)) {
        return kStreamError;
      }
      Seek(kSeekFromCurrent, static_cast<i64>(piece), nullptr);
      total += piece;
      out += piece;
    }
    if (total < length && GetPosition() < GetFileSize()) {
      if (LocatePosition(&at) < 0) {
        if (done) *done = total;
        return kStreamOutOfRange;
      }
      continue;
    }
    if (done) *done = total;
    return kStreamSuccess;
  }
}
