// The Deep Scan reader's state record in a scan-result file, little-endian: i32 stated
// bytes per sector, the 165-byte description, i32 finished, i32 bytes per sector, then
// the node table's record. Files still waiting for a size are never stored: there are
// none once End_ScanFS has run.
#include <cstring>

#include "Kernel/DeepScan/KRawFileSystem.h"

namespace {

void PutU32(u8* p, u32 value) {
  for (int i = 0; i < 4; ++i) p[i] = u8(value >> (8 * i));
}

u32 GetU32(const u8* p) { return u32(p[0]) | u32(p[1]) << 8 | u32(p[2]) << 16 | u32(p[3]) << 24; }

void PutU64(u8* p, u64 value) {
  for (int i = 0; i < 8; ++i) p[i] = u8(value >> (8 * i));
}

u64 GetU64(const u8* p) {
  u64 value = 0;
  for (int i = 7; i >= 0; --i) value = value << 8 | p[i];
  return value;
}

// The description in its packed little-endian layout.
void EncodeFsInfo(const FsInfo& info, u8* out) {
  std::memset(out, 0, kFsInfoPublicSize);
  out[0] = u8(info.recordSize);
  out[1] = u8(info.recordSize >> 8);
  PutU32(out + 2, info.fileSystemType);
  out[6] = u8(info.sectorsPerCluster);
  out[7] = u8(info.sectorsPerCluster >> 8);
  PutU64(out + 8, info.startSector);
  PutU64(out + 16, info.totalSectors);
  std::memcpy(out + 24, info.label, sizeof(info.label));
  PutU32(out + 152, info.fileCount);
  PutU32(out + 156, info.dotDirectoryCount);
  PutU32(out + 160, info.score);
  out[164] = info.reserved;
}

void DecodeFsInfo(const u8* in, FsInfo* info) {
  info->recordSize = static_cast<u16>(in[0] | in[1] << 8);
  info->fileSystemType = GetU32(in + 2);
  info->sectorsPerCluster = static_cast<u16>(in[6] | in[7] << 8);
  info->startSector = GetU64(in + 8);
  info->totalSectors = GetU64(in + 16);
  std::memcpy(info->label, in + 24, sizeof(info->label));
  info->label[sizeof(info->label) - 1] = '\0';
  info->fileCount = GetU32(in + 152);
  info->dotDirectoryCount = GetU32(in + 156);
  info->score = GetU32(in + 160);
  info->reserved = in[164];
}

}  // namespace

int KRawFileSystem::Save(IDataStream* stream) {
  if (!stream) return 0;
  u8 header[kStateHeaderSize];
  PutU32(header, m_nStatedBytesPerSector);
  EncodeFsInfo(m_Info, header + 4);
  PutU32(header + 4 + kFsInfoPublicSize, static_cast<u32>(m_bFinished));
  PutU32(header + 8 + kFsInfoPublicSize, static_cast<u32>(m_nBytesPerSector));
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

  m_nStatedBytesPerSector = GetU32(header);
  DecodeFsInfo(header + 4, &m_Info);
  m_bFinished = GetU32(header + 4 + kFsInfoPublicSize) != 0 ? 1 : 0;
  m_nBytesPerSector = static_cast<i32>(GetU32(header + 8 + kFsInfoPublicSize));
  if (!m_Nodes.Load(stream)) {
    // A damaged record leaves nothing half-restored behind.
    ResetForLoad();
    return 0;
  }
  return 1;
}
