#include "Kernel/Fat/KFatFileSystem.h"

#include "Kernel/Base/Result.h"
#include "Kernel/Fat/FatConstants.h"
#include "Kernel/FileTree/DirTreeBuilder.h"
#include "Kernel/Volume/VolumeIO.h"

using namespace fat;

KFatFileSystem::KFatFileSystem() : m_Nodes(kNodeExtraBytes) { ResetReader(); }

KFatFileSystem::~KFatFileSystem() { ResetReader(); }

void KFatFileSystem::ResetReader() {
  m_pVolume = nullptr;
  m_nSectorSizeValue = 0;
  m_nBytesPerSector = 0;
  m_nVolumeSectors = 0;
  m_FsInfoArray.clear();
  m_DirSectors.clear();
  m_MatchedCandidates.clear();
  m_nLastDotSector = ~u32{0};
  m_CandidateIndex.Clear();
  m_Nodes.Clear();
  m_Nodes.SetOwner(this);
  m_pFilter = nullptr;
  ResetFatState();
}

void KFatFileSystem::ResetFatState() {
  m_Geometry = FatGeometry{};
  m_Fat.Reset();
  m_LongName.Clear();
  std::fill(std::begin(m_szName), std::end(m_szName), '\0');
}

void KFatFileSystem::SetVolume(IVolumeIO* volume) {
  m_pVolume = volume;
  m_nBytesPerSector = 0;
  m_nVolumeSectors = 0;
  VolumeGeometry geometry{};
  if (volume && volume->GetGeometry(&geometry) == kernel::kResultSuccess) {
    m_nBytesPerSector = geometry.bytesPerSector;
    m_nVolumeSectors = geometry.totalSectors;
  }
}

void KFatFileSystem::SetSectorSize(u32 value, u32 bytesPerSector) {
  m_nSectorSizeValue = value;
  m_nBytesPerSector = bytesPerSector;
}

u32 KFatFileSystem::GetSectorSize(u32* bytesPerSector) {
  if (bytesPerSector) *bytesPerSector = m_nBytesPerSector;
  return m_nSectorSizeValue;
}

int KFatFileSystem::GetFsCount(int* count) {
  if (count) *count = static_cast<int>(m_FsInfoArray.size());
  return 1;
}

int KFatFileSystem::GetFsInfo(int index, FsInfo* out) {
  if (index < 0 || static_cast<size_t>(index) >= m_FsInfoArray.size() || !out) return 0;
  ToPublicFsInfo(m_FsInfoArray[static_cast<size_t>(index)], out);
  return 1;
}

int KFatFileSystem::BuildTree(KFileTree* tree) {
  KDirTreeBuilder builder;
  return builder.Build(&m_Nodes, tree, this, 1);
}

DirEntryLimits KFatFileSystem::EntryLimits() const {
  DirEntryLimits limits;
  limits.fatEntryCount = m_Fat.GetEntryCount();
  limits.volumeSectors = m_nVolumeSectors;
  limits.dataStart = m_Geometry.dataStart;
  limits.endSector = m_Geometry.endSector;
  limits.bytesPerSector = m_nBytesPerSector;
  return limits;
}

int KFatFileSystem::IsValidDirEntry(const u8* entry) const {
  return fat::IsValidDirEntry(FatDirEntry(entry), EntryLimits()) ? 1 : 0;
}

u64 KFatFileSystem::ClustersOnMedium() const {
  const u64 spc = m_Geometry.sectorsPerCluster > 0 ? static_cast<u64>(m_Geometry.sectorsPerCluster) : 1;
  if (m_nVolumeSectors <= m_Geometry.dataStart) return 2;
  return (m_nVolumeSectors - m_Geometry.dataStart + spc - 1) / spc + 2;
}

u64 KFatFileSystem::ClusterStart(u32 cluster) const {
  return m_Geometry.dataStart + static_cast<u64>(m_Geometry.sectorsPerCluster) * (cluster - u64{2});
}

bool KFatFileSystem::IsChainEnd(u32 next) const {
  if (next < 2 || next >= m_Fat.GetEntryCount()) return true;
  switch (m_Fat.GetType()) {
    case kTypeFat12:
      return next > kEndMarkAbove12;
    case kTypeFat16:
      return next > kEndMarkAbove16;
    default:
      return next >= kChainEndFrom;
  }
}
