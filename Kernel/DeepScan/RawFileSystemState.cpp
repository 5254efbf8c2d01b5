// The Deep Scan reader's state record in a scan-result file, little-endian: i32 stated
// bytes per sector, the 165-byte description, i32 finished, i32 bytes per sector, then
// the node table's record. Files still waiting for a size are never stored: there are
// none once End_ScanFS has run.
#include <cstring>

#include "Kernel/Base/ByteOrder.h"
#include "Kernel/DeepScan/KRawFileSystem.h"
#include "Kernel/FileSystem/FsInfoRecord.h"

int KRawFileSystem::Save(IDataStream* stream) {
  if (!stream) return 0;
  u8 header[kStateHeaderSize];
  WriteLe32(header, m_nStatedBytesPerSector);
  EncodeFsInfo(m_Info, header + 4);
  WriteLe32(header + 4 + kFsInfoPublicSize, static_cast<u32>(m_bFinished));
  WriteLe32(header + 8 + kFsInfoPublicSize, static_cast<u32>(m_nBytesPerSector));
  if (!WriteExact(stream, header, sizeof(header))) return 0;
  return m_Nodes.Save(stream);
}

void KRawFileSystem::ResetForLoad() {
  SetVolume(nullptr);
  m_nSectorSizeValue = 0;
  m_nStatedBytesPerSector = 512;
  std::memset(&m_Info, 0, sizeof(m_Info));
  m_bFinished = 0;
  m_bScanning = false;
  m_PendingHits.clear();
  m_TypeFolders.clear();
  m_Nodes.SetOwner(this);
  m_Nodes.Clear();
}

int KRawFileSystem::Load(IDataStream* stream) {
  ResetForLoad();
  if (!stream) return 0;
  u8 header[kStateHeaderSize];
  if (!ReadExact(stream, header, sizeof(header))) return 0;

  m_nStatedBytesPerSector = ReadLe32(header);
  DecodeFsInfo(header + 4, &m_Info);
  m_bFinished = ReadLe32(header + 4 + kFsInfoPublicSize) != 0 ? 1 : 0;
  m_nBytesPerSector = static_cast<i32>(ReadLe32(header + 8 + kFsInfoPublicSize));
  if (!m_Nodes.Load(stream)) {
    // A damaged record leaves nothing half-restored behind.
    ResetForLoad();
    return 0;
  }
  return 1;
}
