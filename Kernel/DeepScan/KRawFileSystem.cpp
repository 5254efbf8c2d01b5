/*
 * Answers questions about the Deep Scan result and hands its nodes to the tree builder and the
 * contiguous-file helpers. The description in m_Info is given out only once m_bFinished is set,
 * while the nodes in m_Nodes serve both the tree and file access.
 */
#include "Kernel/DeepScan/KRawFileSystem.h"

#include <cstring>

#include "platform/Win32Error.h"
#include "Kernel/FileTree/DirTreeBuilder.h"

KRawFileSystem::KRawFileSystem() { m_Nodes.SetOwner(this); }

KRawFileSystem::~KRawFileSystem() {
  // Both lists hold pointers to nodes, so they are emptied before the node table.
  m_PendingHits.clear();
  m_TypeFolders.clear();
  m_Nodes.Clear();
}

void KRawFileSystem::SetSectorSize(u32 value, u32 bytesPerSector) {
  m_nSectorSizeValue = value;
  m_nStatedBytesPerSector = bytesPerSector;
}

u32 KRawFileSystem::GetSectorSize(u32* bytesPerSector) {
  if (bytesPerSector) *bytesPerSector = m_nStatedBytesPerSector;
  return m_nSectorSizeValue;
}

int KRawFileSystem::GetFsCount(int* count) {
  // Until the scan has finished, count is left unwritten.
  if (!m_bFinished || !count) return 0;
  *count = m_Info.fileCount > 0 ? 1 : 0;
  return 1;
}

int KRawFileSystem::GetFsInfo(int index, FsInfo* out) {
  if (index != 0 || !out || !m_bFinished) return 0;
  std::memcpy(out, &m_Info, sizeof(FsInfo));
  return 1;
}

int KRawFileSystem::BuildFileList(int index) {
  (void)index;
  return platform::kErrorSuccess;
}

int KRawFileSystem::BuildTree(KFileTree* tree) {
  if (!tree) return platform::kErrorInvalidParameter;
  KDirTreeBuilder builder;
  return builder.Build(&m_Nodes, tree, this, 1);
}

int KRawFileSystem::RecoverFile(FileNode* node, std::string* path) {
  // Saving copies one run of sectors, so a node that is not contiguous is refused.
  if (!m_pVolume || !node || !path || !IsContiguous(node)) return platform::kErrorInvalidParameter;
  return SaveContiguousFile(m_pVolume, node, *path);
}

IFileStream* KRawFileSystem::OpenFile(FileNode* node) {
  return OpenContiguousFile(node, m_pVolume);
}

void KRawFileSystem::SetFilter(NameFilter* filter) { (void)filter; }
