// The loaded file allocation table: its type, the number of entries taken as valid
// cluster numbers, and one copy of the table's bytes. Every read of an entry is
// bounded by the bytes actually loaded, and every walk over the table by its entry
// count, so a damaged table can neither be read out of bounds nor loop a walk.
#pragma once

#include "Kernel/Base/ByteBuffer.h"
#include "Kernel/Base/Types.h"

class KFatTable {
 public:
  // Type -1, no entries, no table.
  void Reset();
  void SetType(int type) { m_nType = type; }
  void SetEntryCount(u32 count) { m_nEntryCount = count; }
  int GetType() const { return m_nType; }
  u32 GetEntryCount() const { return m_nEntryCount; }

  bool IsLoaded() const { return m_Buffer.GetData() != nullptr; }
  // A buffer of bytes for the table, or null without memory or when bytes does not
  // fit the buffer's size field.
  u8* Allocate(u64 bytes);
  void Free() { m_Buffer.Free(); }
  const u8* GetData() const { return m_Buffer.GetData(); }
  u32 GetByteCount() const { return static_cast<u32>(m_Buffer.GetSize()); }

  // Entry i: 0 when i is not below the entry count, no table is loaded or the entry
  // lies beyond the loaded bytes. FAT12 packs two entries in three bytes; FAT32
  // entries keep all 32 bits.
  u32 GetEntry(u32 i) const;

  // The media mark in the first entries, then every entry 2..count-1: none may point
  // at or beyond the count without being an end mark, none may be 1, none may point
  // at itself. 0 without a table; other types than 1, 6, 11 pass.
  int CheckSignature() const;
  // No two clusters lead to the same cluster and no chain loops. 0 without a table,
  // with a count of 0, or without memory for the check.
  int CheckChains() const;
  // Entries 2..count-1 neither free nor marked bad; 0 without a table.
  u32 CountUsedClusters() const;

  // Entries above this value end a chain in the checks (by type; FAT32 for others).
  static u32 EndMarkAbove(int type);
  static u32 BadClusterMark(int type);

 private:
  // Entries from 0 whose bytes lie within the loaded table, capped at the count.
  u32 ReadableEntryCount() const;

  int m_nType = -1;
  u32 m_nEntryCount = 0;
  CByteBuffer m_Buffer;
};
