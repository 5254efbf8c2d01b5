// Opening a found file as a stream over its cluster chain, and writing it out.
#include <memory>
#include <new>

#include "platform/Win32Error.h"
#include "Kernel/Fat/FatClusterRuns.h"
#include "Kernel/Fat/FatConstants.h"
#include "Kernel/Fat/KFatFileSystem.h"
#include "Kernel/FileNode/FileNode.h"
#include "Kernel/Stream/KExtentFileStream.h"

using namespace fat;

IFileStream* KFatFileSystem::OpenFile(FileNode* node) {
  if (!node || !m_pVolume) return nullptr;
  if (IFileStream* contiguous = OpenContiguousFile(node, m_pVolume)) return contiguous;
  if (!(node->flags & kNodeFlagAttributesValid) || !(node->flags & kNodeFlagSizeValid)) return nullptr;
  if (node->attributes & (kNodeAttrCompressed | kNodeAttrDirectory | kNodeAttrEncrypted)) return nullptr;
  if (node->size <= 0) return nullptr;

  std::unique_ptr<KExtentFileStream> stream(new (std::nothrow) KExtentFileStream(node, m_pVolume));
  if (!stream) return nullptr;
  KExtentList runs;
  const u32 firstCluster = node->GetReaderU32(kNodeFirstClusterOffset);
  if (!BuildClusterRuns(m_Fat, m_Geometry, m_nBytesPerSector, firstCluster,
                        static_cast<u64>(node->size), &runs)) {
    return nullptr;
  }
  if (!stream->SetExtents(runs)) return nullptr;
  return stream.release();
}

int KFatFileSystem::RecoverFile(FileNode* node, std::string* path) {
  std::unique_ptr<IFileStream> stream(OpenFile(node));
  if (!stream || !path) return platform::kErrorFunctionFailed;
  // Each chunk is read from its own offset, so a chunk the stream fails on is written
  // as zeros without shifting the bytes after it.
  return SaveStreamToFile(stream.get(), static_cast<u64>(node->size),
                          m_nBytesPerSector * kRecoverChunkSectors, *path);
}
