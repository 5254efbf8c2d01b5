#include "Kernel/Fat/KFatTable.h"

#include <climits>
#include <cstring>
#include <memory>
#include <new>

#include "Kernel/Fat/FatBytes.h"
#include "Kernel/Fat/FatConstants.h"

using namespace fat;

void KFatTable::Reset() {
  m_nType = kTypeNone;
  m_nEntryCount = 0;
  m_Buffer.Free();
}

u8* KFatTable::Allocate(u64 bytes) {
  if (bytes == 0 || bytes > static_cast<u64>(INT_MAX)) {
    m_Buffer.Free();
    return nullptr;
  }
  return m_Buffer.Allocate(static_cast<int>(bytes));
}

u32 KFatTable::EndMarkAbove(int type) {
  if (type == kTypeFat12) return kEndMarkAbove12;
  if (type == kTypeFat16) return kEndMarkAbove16;
  return kEndMarkAbove32;
}

u32 KFatTable::BadClusterMark(int type) {
  if (type == kTypeFat12) return kBadCluster12;
  if (type == kTypeFat16) return kBadCluster16;
  return kBadCluster32;
}

u32 KFatTable::GetEntry(u32 i) const {
  if (i >= m_nEntryCount || !IsLoaded()) return 0;
  const u8* data = m_Buffer.GetData();
  const u64 size = static_cast<u64>(m_Buffer.GetSize());
  switch (m_nType) {
    case kTypeFat12: {
      const u64 at = u64{i} * 3 / 2;
      if (at + 1 >= size) return 0;
      const u16 word = ReadLe16(data + at);
      return (i & 1) ? word >> 4 : word & 0xFFF;
    }
    case kTypeFat16: {
      const u64 at = u64{i} * 2;
      return at + 1 < size ? ReadLe16(data + at) : 0;
    }
    case kTypeFat32: {
      const u64 at = u64{i} * 4;
      return at + 3 < size ? ReadLe32(data + at) : 0;
    }
    default:
      return 0;
  }
}

u32 KFatTable::ReadableEntryCount() const {
  const u64 size = static_cast<u64>(m_Buffer.GetSize());
  u64 readable = 0;
  switch (m_nType) {
    case kTypeFat12:
      // Entry i needs bytes i*3/2 and the one after.
      readable = size >= 2 ? (2 * size) / 3 + 2 : 0;
      while (readable > 0 && (readable - 1) * 3 / 2 + 1 >= size) --readable;
      break;
    case kTypeFat16:
      readable = size / 2;
      break;
    case kTypeFat32:
      readable = size / 4;
      break;
    default:
      readable = 0;
  }
  return static_cast<u32>(readable < m_nEntryCount ? readable : m_nEntryCount);
}

int KFatTable::CheckSignature() const {
  if (!IsLoaded()) return 0;
  const u8* d = m_Buffer.GetData();
  const int size = m_Buffer.GetSize();
  switch (m_nType) {
    case kTypeFat12:
      if (size < 2 || (ReadLe16(d) & 0xFFF) != 0xFF8) return 0;
      break;
    case kTypeFat16: {
      static constexpr u8 kMark[3] = {0xF8, 0xFF, 0xFF};
      if (size < 3 || std::memcmp(d, kMark, 3) != 0) return 0;
      break;
    }
    case kTypeFat32: {
      static constexpr u8 kMarkA[7] = {0xF8, 0xFF, 0xFF, 0x0F, 0xFF, 0xFF, 0xFF};
      static constexpr u8 kMarkB[7] = {0xF8, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
      if (size < 7 || (std::memcmp(d, kMarkA, 7) != 0 && std::memcmp(d, kMarkB, 7) != 0)) return 0;
      break;
    }
    default:
      return 1;
  }
  // Entries beyond the loaded bytes read as free, which always passes.
  const u32 endAbove = EndMarkAbove(m_nType);
  const u32 readable = ReadableEntryCount();
  for (u32 i = 2; i < readable; ++i) {
    const u32 e = GetEntry(i);
    if (e >= m_nEntryCount && e <= endAbove) return 0;
    if (e == 1 || e == i) return 0;
  }
  return 1;
}

// Every cluster that links to another is examined once, so a cluster reached from
// two others is found in one pass over the table. With no cluster reached twice the
// links form separate chains and closed loops; walking each chain from its head
// follows every link not on a loop exactly once, so any link left unwalked lies on a
// loop. Both passes are linear in the entry count. A link to a cluster whose entry
// lies beyond the loaded bytes fails the check like a link beyond the count.
int KFatTable::CheckChains() const {
  if (!IsLoaded() || m_nEntryCount == 0) return 0;
  const u32 count = ReadableEntryCount();
  if (count <= 2) return 1;
  const u32 endAbove = EndMarkAbove(m_nType);
  std::unique_ptr<u32[]> predecessor(new (std::nothrow) u32[count]);
  if (!predecessor) return 0;
  std::memset(predecessor.get(), 0, sizeof(u32) * count);

  u64 links = 0;
  for (u32 c = 2; c < count; ++c) {
    const u32 e = GetEntry(c);
    if (e == 0 || e > endAbove) continue;
    // 1, or a cluster beyond the table, cannot be followed.
    if (e == 1 || e >= count) return 0;
    if (predecessor[e] != 0) return 0;
    predecessor[e] = c;
    ++links;
  }

  u64 walked = 0;
  for (u32 head = 2; head < count; ++head) {
    if (predecessor[head] != 0) continue;
    u32 c = head;
    for (u32 steps = 0; steps < count; ++steps) {
      const u32 e = GetEntry(c);
      if (e == 0 || e > endAbove) break;
      ++walked;
      c = e;
    }
  }
  return walked == links ? 1 : 0;
}

u32 KFatTable::CountUsedClusters() const {
  if (!IsLoaded()) return 0;
  const u32 bad = BadClusterMark(m_nType);
  const u32 readable = ReadableEntryCount();
  u32 used = 0;
  for (u32 i = 2; i < readable; ++i) {
    const u32 e = GetEntry(i);
    if (e != 0 && e != bad) ++used;
  }
  return used;
}
