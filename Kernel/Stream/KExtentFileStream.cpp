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

int KExtentFileStream::SetExtents(const KExtentList& runs) { return m_Extents.Assign(runs); }

int KExtentFileStream::LocatePosition(RunPosition* at) const {
  const u64 position = static_cast<u64>(GetPosition());
  const u64 bytesPerSector = m_nBytesPerSector;
  // start never passes the position, so the running total cannot overflow however
  // many runs there are.
  u64 start = 0;
  for (int i = 0; i < m_Extents.GetCount(); ++i) {
    const u64 runBytes = u64{m_Extents.GetAt(i).count} * bytesPerSector;
    const u64 into = position - start;
    if (into < runBytes) {
      at->run = i;
      at->sectorIndex = into / bytesPerSector;
      at->byteOffset = static_cast<u32>(into % bytesPerSector);
      at->left = runBytes - into;
      return i;
    }
    start += runBytes;
  }
  at->run = -1;
  return -1;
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
      // Exactly the sectors that hold the piece: asking for one more would reach past
      // the end of the medium when the file ends in its last sector, and the volume
      // answers such a read with zeros for every sector of it.
      const u64 sectors = (at.byteOffset + piece + bytesPerSector - 1) / bytesPerSector;
      // The optical volume states 512-byte sectors for a drive that does not say 2048
      // but its reads still deliver 2048-byte ones: the block holds those at least.
      const u64 readBytes = sectors * std::max<u64>(bytesPerSector, kRawVolumeSectorBytes);
      std::unique_ptr<u8[]> block(new (std::nothrow) u8[readBytes]);
      if (!block) return kStreamError;
      const SectorExtent& run = m_Extents.GetAt(at.run);
      const u64 firstSector = run.start + at.sectorIndex;
      KContentReadScope fileData({firstSector, at.byteOffset, piece, position});
      if (m_pVolume->ReadSectors(firstSector, block.get(), static_cast<u32>(sectors)) != 0) return kStreamError;
      std::memcpy(out, block.get() + at.byteOffset, static_cast<size_t>(piece));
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
