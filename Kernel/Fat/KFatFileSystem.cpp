/*
 * Holds the state of the FAT reader and passes it to the helpers that do the work. The volume
 * comes first, then the FAT type and geometry, from a boot sector or a candidate, and then the
 * table, because LoadFat finds the table through the geometry. Entry listers borrow the node
 * table, name buffer and filter kept here.
 */
#include "Kernel/Fat/KFatFileSystem.h"

#include "platform/Win32Error.h"
#include "Kernel/Fat/FatBootReader.h"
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
  m_Sieve.Clear();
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
  // Zeroed before the volume is asked, so that a null volume or a failed query leaves no values of
  // the previous one.
  m_nBytesPerSector = 0;
  m_nVolumeSectors = 0;
  VolumeGeometry geometry{};
  // FAT is read here on media of 2048-byte sectors, the size every read delivers; a
  // volume that states another size leaves the reader without one, so it reads nothing
  // (its buffers are sized by it).
  if (volume && volume->GetGeometry(&geometry) == platform::kErrorSuccess && geometry.bytesPerSector == kSectorBytes) {
    m_nBytesPerSector = geometry.bytesPerSector;
    m_nVolumeSectors = geometry.totalSectors;
  }
}

// Replaces the bytes per sector that SetVolume stored. The first value is only kept and handed
// back by GetSectorSize.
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
  // The sign is tested before the cast, which would turn -1 into a huge index.
  if (index < 0 || static_cast<size_t>(index) >= m_FsInfoArray.size() || !out) return 0;
  ToPublicFsInfo(m_FsInfoArray[static_cast<size_t>(index)], out);
  return 1;
}

int KFatFileSystem::BuildTree(KFileTree* tree) {
  KDirTreeBuilder builder;
  return builder.Build(&m_Nodes, tree, this, 1);
}

// The limits are a copy of the current values, so they have to be taken after the geometry and the
// entry count are set.
DirEntryLimits KFatFileSystem::EntryLimits() const {
  DirEntryLimits limits;
  limits.fatEntryCount = m_Fat.GetEntryCount();
  limits.volumeSectors = m_nVolumeSectors;
  limits.dataStart = m_Geometry.dataStart;
  limits.endSector = m_Geometry.endSector;
  limits.bytesPerSector = m_nBytesPerSector;
  return limits;
}

FatEntryLister KFatFileSystem::MakeEntryLister() {
  return FatEntryLister(&m_Nodes, &m_LongName, m_szName, m_pFilter, EntryLimits());
}

int KFatFileSystem::ParseFat32BootSector(u32 sector, const u8* bootSector, FatFsInfo* out) {
  return ParseFat32Candidate(VolumeView(), sector, bootSector, out) ? 1 : 0;
}

int KFatFileSystem::SetGeometryFromBootSector(const u8* bootSector, u64 start) {
  // The type must have been set beforehand; the boot sector is not asked for it here.
  if (m_Fat.GetType() != kTypeFat32) return platform::kErrorInvalidParameter;
  u32 entryCount = 0;
  if (!GeometryFromBootSector(bootSector, start, &m_Geometry, &entryCount)) {
    return platform::kErrorInvalidParameter;
  }
  // The entry count goes to the table and not into the geometry, so both are updated together.
  m_Fat.SetEntryCount(entryCount);
  return platform::kErrorSuccess;
}

void KFatFileSystem::SetGeometryFromFsInfo(const FatFsInfo* info) {
  m_Fat.SetType(static_cast<int>(info->type));
  u32 entryCount = 0;
  GeometryFromFsInfo(*info, &m_Geometry, &entryCount);
  m_Fat.SetEntryCount(entryCount);
}

void KFatFileSystem::LoadFat() { LoadFatTable(VolumeView(), m_Geometry, &m_Fat); }
