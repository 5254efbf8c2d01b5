/*
 * Keeps nodes and names in two block pools, with a vector of node pointers that gives each node
 * its index in order of creation. Save writes the count, then a name length, the name bytes and
 * the record for each node; Load reads the same sequence and rebuilds every node through
 * AllocNode. The record size is not stored, so both sides need a table with the same extra bytes.
 */
#include "Kernel/FileNode/FileNodeTable.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "Kernel/Base/ByteOrder.h"
#include "Kernel/FileNode/FileNodeRecord.h"

namespace {

u32 AtLeastCommon(u32 extraBytes) {
  return extraBytes < kNodeRecordCommonExtra ? kNodeRecordCommonExtra : extraBytes;
}

void PutI32(u8* p, i32 value) { WriteLe32(p, static_cast<u32>(value)); }

i32 GetI32(const u8* p) { return static_cast<i32>(ReadLe32(p)); }

// The stored length of a name: at most the longest a file may carry, cut back to
// the start of a UTF-8 sequence so that a cut never leaves half a character.
int StoredNameLength(const char* name) {
  if (!name) return 0;
  size_t length = std::strlen(name);
  if (length <= static_cast<size_t>(KFileNodeTable::kMaxStoredNameLength)) {
    return static_cast<int>(length);
  }
  // If a three-byte character occupies bytes 518 to 520, name[519] is a continuation byte and
  // name[518] its lead, so the length drops to 518 and the whole character is left out.
  length = KFileNodeTable::kMaxStoredNameLength;
  while (length > 0 && (static_cast<u8>(name[length]) & 0xC0) == 0x80) --length;
  return static_cast<int>(length);
}

}  // namespace

// FileNode already contains the two ids, so the node pool adds just the bytes beyond 8: 12 extra
// bytes add 4. m_nExtraBytes must stay declared before m_NodePool, whose size is computed from it.
KFileNodeTable::KFileNodeTable(u32 extraBytes)
    : m_nExtraBytes(AtLeastCommon(extraBytes)),
      m_NamePool(1, kNamesPerBlock),
      m_NodePool(static_cast<int>(sizeof(FileNode) + (m_nExtraBytes - kNodeRecordCommonExtra)),
                 kNodesPerBlock) {}

KFileNodeTable::~KFileNodeTable() { Clear(); }

FileNode* KFileNodeTable::AllocNode(int nameLength) {
  if (nameLength < 0 || nameLength >= kNamesPerBlock) return nullptr;
  char* name = static_cast<char*>(m_NamePool.Alloc(nameLength + 1));
  if (!name) return nullptr;
  void* storage = m_NodePool.Alloc(1);
  if (!storage) return nullptr;
  try {
    m_Nodes.push_back(static_cast<FileNode*>(storage));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  // Pool memory arrives uncleared; using the element size also zeroes the reader bytes behind the
  // struct.
  std::memset(storage, 0, static_cast<size_t>(m_NodePool.GetElementSize()));
  FileNode* node = static_cast<FileNode*>(storage);
  // The name's bytes are still uncleared here, so the caller must terminate it before Save
  // measures it.
  node->name = name;
  node->owner = m_pOwner;
  return node;
}

FileNode* KFileNodeTable::AllocNamedNode(std::string_view name, int room) {
  if (name.size() >= static_cast<size_t>(kNamesPerBlock)) return nullptr;
  const int length = static_cast<int>(name.size());
  // A larger room lets the name be lengthened in place later, up to room characters.
  FileNode* node = AllocNode(std::max(room, length));
  if (!node) return nullptr;
  std::memcpy(node->name, name.data(), name.size());
  node->name[length] = '\0';
  return node;
}

FileNode* KFileNodeTable::GetAt(int i) const {
  if (i < 0 || i >= GetCount()) return nullptr;
  return m_Nodes[static_cast<size_t>(i)];
}

void KFileNodeTable::Clear() {
  m_Nodes.clear();
  m_Nodes.shrink_to_fit();
  m_NamePool.FreeAll();
  m_NodePool.FreeAll();
}

int KFileNodeTable::Save(IDataStream* stream) {
  if (!stream) return 0;
  u8 word[4];
  PutI32(word, GetCount());
  if (!WriteExact(stream, word, 4)) return 0;

  std::vector<u8> record(static_cast<size_t>(GetRecordSize()));
  for (const FileNode* node : m_Nodes) {
    const int length = StoredNameLength(node->name);
    PutI32(word, length);
    if (!WriteExact(stream, word, 4)) return 0;
    if (length > 0 && !WriteExact(stream, node->name, static_cast<u32>(length))) return 0;
    EncodeNodeRecord(*node, m_nExtraBytes, record.data());
    if (!WriteExact(stream, record.data(), static_cast<u32>(record.size()))) return 0;
  }
  return 1;
}

int KFileNodeTable::Load(IDataStream* stream) {
  // The owner survives Clear, so AllocNode stamps it on the loaded nodes.
  Clear();
  if (!stream) return 0;
  u8 word[4];
  if (!ReadExact(stream, word, 4)) return 0;
  const i32 count = GetI32(word);

  // Nothing is allocated for a node before all of its bytes were read, so a count
  // larger than the file can hold ends at the first short read.
  std::vector<u8> record;
  try {
    record.resize(static_cast<size_t>(GetRecordSize()));
  } catch (const std::bad_alloc&) {
    return 0;
  }
  char name[kMaxStoredNameLength + 1];
  for (i32 i = 0; i < count; ++i) {
    std::memset(name, 0, sizeof(name));
    if (!ReadExact(stream, word, 4)) return 0;
    const i32 length = GetI32(word);
    if (length < 0 || length > kMaxStoredNameLength) return 0;
    if (length > 0 && !ReadExact(stream, name, static_cast<u32>(length))) return 0;
    if (!ReadExact(stream, record.data(), static_cast<u32>(record.size()))) return 0;

    // The zeroed buffer is one byte longer than the longest name, so a NUL is always found. A
    // stored NUL ends the name early: length 5 holding ab, NUL, cd gives 2, and 3 bytes are
    // copied.
    const int nameLength = static_cast<int>(std::strlen(name));
    FileNode* node = AllocNode(nameLength);
    if (!node) return 0;
    DecodeNodeRecord(record.data(), m_nExtraBytes, node);
    std::memcpy(node->name, name, static_cast<size_t>(nameLength) + 1);
  }
  return 1;
}
