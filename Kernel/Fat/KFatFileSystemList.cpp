// The listings' set-up: one Full Scan candidate, rebuilt from the directory sectors
// the sieve noted (walked by FatCandidateLister), or the FAT32 file system at the
// start of a track (walked by FatTrackLister).
#include <algorithm>
#include <memory>
#include <new>
#include <span>

#include "platform/Win32Error.h"
#include "Kernel/Fat/FatBootReader.h"
#include "Kernel/Fat/FatBootSector.h"
#include "Kernel/Fat/FatCandidateLister.h"
#include "Kernel/Fat/FatConstants.h"
#include "Kernel/Fat/FatStateBounds.h"
#include "Kernel/Fat/FatTrackLister.h"
#include "Kernel/Fat/KBitArray.h"
#include "Kernel/Fat/KFatFileSystem.h"
#include "Kernel/FileSystem/ReaderNodes.h"
#include "Kernel/FileSystem/SafeFileName.h"
#include "Kernel/Volume/VolumeIO.h"

using namespace fat;

namespace {

constexpr char kCandidateRootName[] = "FAT32 file system";

// A cancelled walk counts as success, because the nodes made so far are kept.
int ResultOf(FatWalk walk) { return walk == FatWalk::kOutOfMemory ? platform::kErrorNotEnoughMemory : platform::kErrorSuccess; }

}  // namespace

int KFatFileSystem::BuildFileList(int index) {
  // Tested before anything is reset, so a call refused here leaves the previous listing in place.
  if (m_nBytesPerSector == 0 || !m_pVolume) return platform::kErrorInvalidParameter;
  ResetFatState();
  m_Nodes.SetOwner(this);
  m_Nodes.Clear();
  m_nRootFolderCount = 0;
  if (!m_FsInfoArray.empty()) return ListCandidate(index);
  // Tracks are counted from 0 and index from 1: index 1 lists track 0.
  return ScanFat32Partition(index - 1);
}

bool KFatFileSystem::CreateRootNodes() {
  std::string title = DriveTitleOf(m_pVolume);
  // One byte of the root's name space is left for the terminator.
  if (title.size() > kRootNameBytes - 1) title.resize(kRootNameBytes - 1);
  return CreateRootAndLostFiles(&m_Nodes, {title, kRootNameBytes - 1, kNodeStatusExisting});
}

void KFatFileSystem::SetRootName(const std::string& name) { SetRootNodeName(&m_Nodes, name, kRootNameBytes - 1); }

// ---- A Full Scan candidate ----

int KFatFileSystem::ListCandidate(int index) {
  if (index < 0 || static_cast<size_t>(index) >= m_FsInfoArray.size()) return platform::kErrorInvalidParameter;
  const FatFsInfo candidate = m_FsInfoArray[static_cast<size_t>(index)];
  if (!FatCandidateFitsMedium(candidate, kMaxMediumSectors)) return platform::kErrorInvalidParameter;
  SetGeometryFromFsInfo(&candidate);
  // Needs the geometry set just above. Unlike the listing of a track, this one goes on when no
  // table could be loaded.
  LoadFat();

  const i64 clusterSectors = m_Geometry.ClusterSectors();
  const i64 dataStart = static_cast<i64>(m_Geometry.dataStart);
  i64 rootStart = static_cast<i64>(m_Geometry.rootStart);
  i64 rootSectors = m_Geometry.rootSectors;
  // As a signed number, a start of 2^63 or more turns negative, which here means that the root's
  // place is not known.
  if (rootStart < 0) {
    // Rebuilt: the root lies in the cluster before cluster 2 (FAT32), or in the 64
    // sectors before the data area.
    if (m_Fat.GetType() == kTypeFat32) {
      // With data at sector 500 and clusters of 4, the root is taken to be sectors 496 to 499.
      rootStart = dataStart - clusterSectors;
      rootSectors = clusterSectors;
    } else {
      rootStart = dataStart - kRebuiltRootSectors;
      rootSectors = kRebuiltRootSectors;
      // With data at sector 40, 64 sectors do not fit in front of it, so the root becomes sectors
      // 0 to 39.
      if (rootStart < 0) {
        rootStart = 0;
        rootSectors = dataStart;
      }
    }
    // Written back so that m_Geometry and the layout below name the same root.
    m_Geometry.rootStart = static_cast<u64>(rootStart);
    m_Geometry.rootSectors = static_cast<i32>(rootSectors);
  }
  const FatCandidateLayout layout{dataStart, clusterSectors, rootStart, rootSectors};

  if (m_DirSectors.empty()) return platform::kErrorFunctionFailed;
  int first = -1;
  int last = -1;
  const u64 counted = CountListedRecords(m_DirSectors, layout, m_Geometry.endSector, &first, &last);
  if (!CreateRootNodes()) return platform::kErrorNotEnoughMemory;
  // With nothing to list, the two root nodes are the whole result, and first and last are not
  // used.
  if (counted == 0) return platform::kErrorSuccess;
  SetRootName(kCandidateRootName);
  SetPhase(kPhaseListFiles);
  // The maximum is the number of records counted, so the count has to come before the progress
  // starts.
  SetMaxValue(counted);
  Start();

  // One read at a time: a sector of the root area, or a cluster.
  std::unique_ptr<u8[]> buffer(new (std::nothrow) u8[static_cast<u64>(clusterSectors) * m_nBytesPerSector]);
  if (!buffer) return platform::kErrorNotEnoughMemory;
  KBitArray visited;
  // The map needs no bit for a cluster outside the table or beyond the medium, whichever limit is
  // lower.
  const u64 mapBits = std::min<u64>(m_Fat.GetEntryCount(), m_Geometry.ClustersOnMedium(m_nVolumeSectors));
  if (mapBits > 0 && !visited.Create(mapBits)) return platform::kErrorNotEnoughMemory;
  FatEntryLister entries = MakeEntryLister();
  // The lister works on the buffer and map owned by this method, so they must last until List
  // returns.
  FatCandidateLister lister(VolumeView(), m_Geometry, m_Fat, layout, &entries, &m_Nodes, this, &m_nRootFolderCount);
  return ResultOf(lister.List(m_DirSectors, first, last, buffer.get(), &visited));
}

// ---- The FAT32 file system of a track ----

bool KFatFileSystem::ReadTrackBootSector(int track, std::unique_ptr<u8[]>* boot, u64* start) {
  i64 trackStart = 0;
  i64 length = 0;
  int isAudio = 0;
  // Without track information, or with a negative start, the boot sector is looked for at sector
  // 0.
  if (!m_pVolume->GetTrackInfo(track, &trackStart, &length, &isAudio) || trackStart < 0) trackStart = 0;
  *start = static_cast<u64>(trackStart);
  boot->reset(new (std::nothrow) u8[m_nBytesPerSector]);
  // boot stays null only when memory ran out; after a failed read it is set. The caller tells the
  // two errors apart by this.
  if (!*boot) return false;
  return m_pVolume->ReadSectors(*start, boot->get(), 1) == platform::kErrorSuccess;
}

// A label of BACKUP gives the name BACKUP(FAT32). When no label is found the string stays empty,
// so the name is made from (FAT32) alone.
void KFatFileSystem::NameRootAfterLabel() {
  std::vector<u64> rootSectors;
  for (i32 i = 0; i < m_Geometry.rootSectors; ++i) rootSectors.push_back(m_Geometry.rootStart + static_cast<u64>(i));
  std::string label;
  (void)ReadFatVolumeLabel(m_pVolume, rootSectors, &label);
  // The label is disc data; as part of a folder name it may hold no separator.
  SetRootName(MakeSafeFileName((label + "(FAT32)").c_str()));
}

int KFatFileSystem::ScanFat32Partition(int track) {
  // The type detection below views kBootSectorBytes of a buffer that is one sector long.
  if (m_nBytesPerSector < kBootSectorBytes) return platform::kErrorInvalidParameter;
  std::unique_ptr<u8[]> boot;
  u64 start = 0;
  if (!ReadTrackBootSector(track, &boot, &start)) return boot ? platform::kErrorInvalidParameter : platform::kErrorNotEnoughMemory;
  m_Nodes.Clear();
  // The type must be stored first, since SetGeometryFromBootSector refuses anything but FAT32.
  m_Fat.SetType(DetectFatType(std::span<const u8>(boot.get(), kBootSectorBytes)));
  const int geometry = SetGeometryFromBootSector(boot.get(), start);
  if (geometry != platform::kErrorSuccess) return geometry;
  LoadFat();
  if (!m_Fat.IsLoaded()) return platform::kErrorInvalidParameter;

  SetPhase(kPhaseListFiles);
  // Counts from the table, so it has to follow LoadFat. The lister reports its progress in
  // clusters as well.
  SetMaxValue(CountUsedClusters());
  Start();
  if (!CreateRootNodes()) return platform::kErrorNotEnoughMemory;
  NameRootAfterLabel();

  FatEntryLister entries = MakeEntryLister();
  FatTrackLister lister(VolumeView(), m_Geometry, m_Fat, &entries, this);
  const FatWalk walk = lister.List();
  // A cancelled walk returns success too, but without Finish.
  if (walk == FatWalk::kDone) Finish();
  return ResultOf(walk);
}
