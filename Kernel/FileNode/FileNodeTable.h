// The flat table of every file and folder one reader found. Nodes and names come
// from two block pools; nodes are never freed singly and keep their addresses until
// Clear. The table saves itself into a scan-result file and loads itself back.
#pragma once

#include <string_view>
#include <vector>

#include "Kernel/Base/Serializable.h"
#include "Kernel/FileNode/BlockPool.h"
#include "Kernel/FileNode/FileNode.h"
#include "Kernel/FileNode/FileNodeRecord.h"
#include "Kernel/Progress/Progress.h"

class KFileNodeTable : public ISerializable, public KProgressClient {
 public:
  static constexpr int kNamesPerBlock = 51200;  // bytes of the name pool's blocks
  static constexpr int kNodesPerBlock = 12288;
  // The longest name a scan-result file may carry.
  static constexpr int kMaxStoredNameLength = 519;

  // extraBytes: bytes after the 32 common bytes of the file record; the first 8 are
  // the id and the parent id, the rest the reader's own (disc object 12, ISO9660 and
  // Joliet 12, UDF 16, FAT 12, Deep Scan 8). Fewer than 8 are taken as 8.
  explicit KFileNodeTable(u32 extraBytes);
  ~KFileNodeTable() override;
  KFileNodeTable(const KFileNodeTable&) = delete;
  KFileNodeTable& operator=(const KFileNodeTable&) = delete;

  // The owner written into nodes made from now on.
  void SetOwner(IFileSystem* owner) { m_pOwner = owner; }
  IFileSystem* GetOwner() const { return m_pOwner; }

  // A cleared node with room for a name of nameLength characters and its NUL; the
  // caller copies the name in and fills the fields. Null when a pool is exhausted.
  FileNode* AllocNode(int nameLength);
  // A node whose name pool holds room bytes or the name's length, whichever is more
  // (plus the NUL), with name copied in; null when a pool is exhausted or the name is
  // too long for one. The caller cuts a name to what a scan-result file may carry.
  FileNode* AllocNamedNode(std::string_view name, int room = 0);

  int GetCount() const { return static_cast<int>(m_Nodes.size()); }
  // Null when i is out of range.
  FileNode* GetAt(int i) const;

  // Empties the table; every node handed out before becomes invalid.
  void Clear();

  u32 GetExtraBytes() const { return m_nExtraBytes; }
  // Bytes of the reader's own fields after the parent id.
  int GetReaderByteCount() const { return static_cast<int>(m_nExtraBytes) - kNodeRecordCommonExtra; }
  // Bytes of one node record in a scan-result file: 32 + extra bytes.
  int GetRecordSize() const { return kNodeRecordCommonSize + static_cast<int>(m_nExtraBytes); }
  const KBlockPool& GetNodePool() const { return m_NodePool; }
  const KBlockPool& GetNamePool() const { return m_NamePool; }

  // 1 on success, 0 on failure. Load starts from an empty table; on failure the
  // nodes read so far stay.
  int Load(IDataStream* stream) override;
  int Save(IDataStream* stream) override;

 private:
  u32 m_nExtraBytes;
  KBlockPool m_NamePool;
  KBlockPool m_NodePool;
  std::vector<FileNode*> m_Nodes;
  IFileSystem* m_pOwner = nullptr;
};
