// The FAT state record of a scan-result file, little-endian, then the node table:
//
//   i32 n, n x 212-byte candidate records       i32 m, m x 9-byte directory sectors
//   i32 sectors per cluster, i32 sectors per FAT, u64 FAT copy 1, u64 FAT copy 2,
//   u64 root start, i32 root sectors, u64 data start, u64 end sector,
//   u32 FAT entry count, i32 FAT type, i32 k, k bytes of the loaded table,
//   u8 previous first byte, 520 bytes of long-name slots, i32 part count,
//   520 bytes of name buffer, the node table's record.
#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

#include "Kernel/Fat/FatBytes.h"
#include "Kernel/Fat/FatConstants.h"
#include "Kernel/Fat/FatStateBounds.h"
#include "Kernel/Fat/KFatFileSystem.h"

using namespace fat;

namespace {

// Records and table bytes are read in batches, so memory grows only with what the
// stream actually holds, however large a count it states.
constexpr u32 kRecordsPerBatch = 1024;
constexpr u32 kTableBytesPerBatch = 1u << 20;

class StateWriter {
 public:
  explicit StateWriter(IDataStream* stream) : m_pStream(stream) {}
  void Bytes(const void* data, u32 length) {
    if (!WriteExact(m_pStream, data, length)) m_bOk = false;
  }
  void U8(u8 v) { Bytes(&v, 1); }
  void U32(u32 v) {
    u8 b[4];
    WriteLe32(b, v);
    Bytes(b, 4);
  }
  void I32(i32 v) { U32(static_cast<u32>(v)); }
  void U64(u64 v) {
    u8 b[8];
    WriteLe64(b, v);
    Bytes(b, 8);
  }
  bool Ok() const { return m_bOk; }

 private:
  IDataStream* m_pStream;
  bool m_bOk = true;
};

class StateReader {
 public:
  explicit StateReader(IDataStream* stream) : m_pStream(stream) {}
  bool Bytes(void* data, u32 length) { return ReadExact(m_pStream, data, length) == 1; }
  bool U8(u8* v) { return Bytes(v, 1); }
  bool U32(u32* v) {
    u8 b[4];
    if (!Bytes(b, 4)) return false;
    *v = ReadLe32(b);
    return true;
  }
  bool I32(i32* v) {
    u32 u = 0;
    if (!U32(&u)) return false;
    *v = static_cast<i32>(u);
    return true;
  }
  bool U64(u64* v) {
    u8 b[8];
    if (!Bytes(b, 8)) return false;
    *v = ReadLe64(b);
    return true;
  }

 private:
  IDataStream* m_pStream;
};

void EncodeSlots(const FatLongNameState& state, u8* out) {
  for (int i = 0; i < kLongNameSlotUnits; ++i) WriteLe16(out + 2 * i, state.slots[i]);
}

void DecodeSlots(const u8* in, FatLongNameState* state) {
  for (int i = 0; i < kLongNameSlotUnits; ++i) state->slots[i] = ReadLe16(in + 2 * i);
}

// A count, then that many records of recordBytes each, read in batches and handed
// one by one to take; false when the stream ends first or take refuses one.
template <typename Take>
bool ReadRecords(StateReader& in, u32 recordBytes, Take take) {
  i32 count = 0;
  if (!in.I32(&count) || count < 0) return false;
  std::vector<u8> batch;
  for (u32 done = 0; done < static_cast<u32>(count);) {
    const u32 n = std::min<u32>(kRecordsPerBatch, static_cast<u32>(count) - done);
    batch.resize(u64{n} * recordBytes);
    if (!in.Bytes(batch.data(), static_cast<u32>(batch.size()))) return false;
    for (u32 i = 0; i < n; ++i) {
      if (!take(batch.data() + u64{i} * recordBytes)) return false;
    }
    done += n;
  }
  return true;
}

// The candidate records, each within the largest medium.
bool ReadCandidates(StateReader& in, std::vector<FatFsInfo>* out) {
  return ReadRecords(in, kFsInfoRecordBytes, [out](const u8* record) {
    FatFsInfo info;
    DecodeFatFsInfo(record, &info);
    if (!FatCandidateFitsMedium(info, kMaxMediumSectors)) return false;
    out->push_back(std::move(info));
    return true;
  });
}

bool ReadDirSectors(StateReader& in, std::vector<DirSectorRecord>* out) {
  return ReadRecords(in, kDirSectorRecordBytes, [out](const u8* record) {
    out->push_back(DecodeDirSectorRecord(record));
    return true;
  });
}

// The geometry (within the largest medium), the table's entry count and type, and the
// count of table bytes that follow.
bool ReadGeometryAndTableHead(StateReader& in, FatGeometry* geometry, KFatTable* fat, i32* tableBytes) {
  u32 entryCount = 0;
  i32 type = 0;
  if (!in.I32(&geometry->sectorsPerCluster) || !in.I32(&geometry->sectorsPerFat) || !in.U64(&geometry->fat1Start) ||
      !in.U64(&geometry->fat2Start) || !in.U64(&geometry->rootStart) || !in.I32(&geometry->rootSectors) ||
      !in.U64(&geometry->dataStart) || !in.U64(&geometry->endSector) || !in.U32(&entryCount) || !in.I32(&type) ||
      !in.I32(tableBytes)) {
    return false;
  }
  if (!FatGeometryFitsMedium(*geometry, kMaxMediumSectors)) return false;
  fat->SetType(type);
  fat->SetEntryCount(entryCount);
  return true;
}

// The loaded table's bytes, when the record holds any.
bool ReadTable(StateReader& in, i32 tableBytes, KFatTable* fat) {
  if (tableBytes < 1) return true;
  std::vector<u8> table;
  while (table.size() < static_cast<size_t>(tableBytes)) {
    const size_t n = std::min<size_t>(kTableBytesPerBatch, static_cast<size_t>(tableBytes) - table.size());
    const size_t at = table.size();
    table.resize(at + n);
    if (!in.Bytes(table.data() + at, static_cast<u32>(n))) return false;
  }
  u8* buffer = fat->Allocate(table.size());
  if (!buffer) return false;
  std::memcpy(buffer, table.data(), table.size());
  return true;
}

// The long name gathered so far and the name buffer (kNameBufferBytes at name).
bool ReadLongNameState(StateReader& in, FatLongNameState* state, char* name) {
  u8 slots[kLongNameSlotUnits * 2];
  i32 parts = 0;
  if (!in.U8(&state->previousFirstByte) || !in.Bytes(slots, sizeof(slots)) || !in.I32(&parts) ||
      !in.Bytes(name, kNameBufferBytes)) {
    return false;
  }
  if (parts < 0 || parts > kLongNameMaxParts) return false;
  DecodeSlots(slots, state);
  state->partCount = parts;
  name[kNameBufferBytes - 1] = '\0';
  return true;
}

}  // namespace

int KFatFileSystem::Save(IDataStream* stream) {
  if (!stream) return 0;
  StateWriter out(stream);
  out.I32(static_cast<i32>(m_FsInfoArray.size()));
  u8 record[kFsInfoRecordBytes];
  for (const FatFsInfo& info : m_FsInfoArray) {
    EncodeFatFsInfo(info, record);
    out.Bytes(record, kFsInfoRecordBytes);
  }
  out.I32(static_cast<i32>(m_DirSectors.size()));
  for (const DirSectorRecord& sector : m_DirSectors) {
    EncodeDirSectorRecord(sector, record);
    out.Bytes(record, kDirSectorRecordBytes);
  }
  out.I32(m_Geometry.sectorsPerCluster);
  out.I32(m_Geometry.sectorsPerFat);
  out.U64(m_Geometry.fat1Start);
  out.U64(m_Geometry.fat2Start);
  out.U64(m_Geometry.rootStart);
  out.I32(m_Geometry.rootSectors);
  out.U64(m_Geometry.dataStart);
  out.U64(m_Geometry.endSector);
  out.U32(m_Fat.GetEntryCount());
  out.I32(m_Fat.GetType());
  const u32 tableBytes = m_Fat.IsLoaded() ? m_Fat.GetByteCount() : 0;
  out.I32(static_cast<i32>(tableBytes));
  if (tableBytes) out.Bytes(m_Fat.GetData(), tableBytes);
  out.U8(m_LongName.previousFirstByte);
  u8 slots[kLongNameSlotUnits * 2];
  EncodeSlots(m_LongName, slots);
  out.Bytes(slots, sizeof(slots));
  out.I32(m_LongName.partCount);
  out.Bytes(m_szName, kNameBufferBytes);
  // A record cut short is a failed save even when the node table fits after it.
  const int nodes = m_Nodes.Save(stream);
  return out.Ok() ? nodes : 0;
}

int KFatFileSystem::Load(IDataStream* stream) {
  ResetReader();
  if (!stream) return 0;
  StateReader in(stream);
  if (!ReadCandidates(in, &m_FsInfoArray) || !ReadDirSectors(in, &m_DirSectors)) return 0;
  i32 tableBytes = 0;
  if (!ReadGeometryAndTableHead(in, &m_Geometry, &m_Fat, &tableBytes)) return 0;
  if (!ReadTable(in, tableBytes, &m_Fat)) return 0;
  if (!ReadLongNameState(in, &m_LongName, m_szName)) return 0;
  return m_Nodes.Load(stream);
}
