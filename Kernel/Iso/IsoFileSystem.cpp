#include "Kernel/Iso/IsoFileSystem.h"

#include <algorithm>
#include <cstring>

#include "Kernel/Base/ByteOrder.h"
#include "platform/Win32Error.h"
#include "Kernel/FileSystem/ReaderNodes.h"
#include "Kernel/FileTree/DirTreeBuilder.h"
#include "Kernel/Iso/IsoConstants.h"
#include "Kernel/Iso/IsoDate.h"
#include "Kernel/Iso/IsoDirectorySieve.h"
#include "Kernel/Iso/IsoHierarchyRebuilder.h"
#include "Kernel/Iso/IsoRecords.h"
#include "Kernel/Iso/IsoTrackReader.h"
#include "Kernel/Strings/StringIds.h"
#include "Kernel/Strings/StringTable.h"
#include "Kernel/Volume/VolumeIO.h"


namespace {

constexpr const char* kFullScanRootName = "ISO9660 & Joliet file system";


}  // namespace

KIsoFileSystem::KIsoFileSystem(int joliet)
    : m_NodeTable(kNodeExtraBytes), m_bJoliet(joliet ? 1 : 0), m_nNewestYear(IsoNewestPlausibleYear()) {
  m_NodeTable.SetOwner(this);
}

KIsoFileSystem::~KIsoFileSystem() = default;

void KIsoFileSystem::SetVolume(IVolumeIO* volume) {
  m_pVolume = volume;
  m_nBytesPerSector = iso::kSectorSize;
  m_nMediumSectors = 0;
  VolumeGeometry geometry{};
  if (volume && volume->GetGeometry(&geometry) == platform::kErrorSuccess) {
    m_nBytesPerSector = geometry.bytesPerSector;
    m_nMediumSectors = geometry.totalSectors;
  }
}

int KIsoFileSystem::AddEntry(const IsoEntry& entry) {
  if (static_cast<u32>(m_NodeTable.GetCount()) >= iso::kMaxEntries) return 0;
  const size_t length = std::min<size_t>(entry.name.size(), KFileNodeTable::kMaxStoredNameLength);
  FileNode* node = m_NodeTable.AllocNamedNode(std::string_view(entry.name).substr(0, length));
  if (!node) return 0;
  node->id = entry.id;
  node->parentId = entry.parentId;
  node->status = kNodeStatusExisting;
  node->attributes = entry.isDirectory ? kNodeAttrDirectory : 0;
  if (entry.hasData) {
    node->flags = kNodeFlagsDiscEntry;
    node->size = entry.dataLength;
    node->timeOrStart = entry.fileTime;
    node->SetReaderU32(0, entry.extent);
  } else {
    node->flags = kNodeFlagsFolder;
  }
  return 1;
}

void KIsoFileSystem::CreateRootRecords() {
  const std::string title = DriveTitleOf(m_pVolume);
  const std::string_view name = std::string_view(title).substr(0, iso::kRootNameCapacity);
  (void)CreateRootAndLostFiles(&m_NodeTable, {name, iso::kRootNameCapacity, kNodeStatusExisting});
}

void KIsoFileSystem::SetRootName(const std::string& name) {
  SetRootNodeName(&m_NodeTable, name, iso::kRootNameCapacity);
}

int KIsoFileSystem::BuildFileList(int track) {
  if (!m_pVolume || m_bFullScan) return platform::kErrorSuccess;
  m_NodeTable.SetOwner(this);
  m_NodeTable.Clear();
  m_nFileCounter = 0;
  CreateRootRecords();

  SetPhase(kPhaseListFiles);
  SetMaxValue(1);
  Start();
  const int result = MountIso(track);
  Finish();
  return result;
}

int KIsoFileSystem::MountIso(int track) {
  // The walks take 2048-byte logical sectors; a volume of other sectors holds no ISO9660
  // as this reader reads it.
  if (m_nBytesPerSector != iso::kSectorSize) return platform::kErrorFunctionFailed;
  KIsoTrackReader reader(m_pVolume, m_bJoliet, m_nMediumSectors, this, this, &m_nFileCounter);
  const int result = reader.ReadDescriptors(track);
  if (result != platform::kErrorSuccess) return result;
  SetRootName(reader.GetLabel() + (m_bJoliet ? "(Joliet)" : "(ISO9660)"));
  return reader.ListDirectories();
}

int KIsoFileSystem::Begin_ScanFS() {
  m_SievedDirectories.clear();
  m_DescribedRoots.clear();
  m_NodeTable.SetOwner(this);
  m_NodeTable.Clear();
  m_nFileCounter = 0;
  m_bFullScan = 1;
  m_nNewestYear = IsoNewestPlausibleYear();
  return platform::kErrorSuccess;
}

int KIsoFileSystem::ScanSectors(ScanStats* stats, u64 firstSector, const u8* data, u32 sectorCount) {
  if (!data || m_nBytesPerSector != iso::kSectorSize) return platform::kErrorSuccess;
  for (u32 i = 0; i < sectorCount; ++i) {
    const std::span<const u8> sector(data + static_cast<size_t>(i) * iso::kSectorSize, iso::kSectorSize);
    NoteDescribedRoot(sector);
    u32 size = 0;
    if (!IsoIsDirectoryStart(sector, firstSector + i, m_nNewestYear, &size)) continue;
    if (m_SievedDirectories.size() < iso::kMaxDirectoryHits) {
      m_SievedDirectories.push_back({static_cast<u32>(firstSector + i), size});
    }
    if (stats) stats->counts[kStatIsoRecords] += IsoCountRecords(sector);
  }
  return platform::kErrorSuccess;
}

void KIsoFileSystem::NoteDescribedRoot(std::span<const u8> sector) {
  IsoVolumeDescriptor descriptor;
  if (!IsoVolumeDescriptor::Parse(sector, &descriptor) || !descriptor.hasRootRecord) return;
  if (descriptor.type != iso::kDescriptorPrimary && descriptor.type != iso::kDescriptorSupplementary) return;
  if (m_DescribedRoots.size() < iso::kMaxDirectoryHits)
    m_DescribedRoots.push_back({descriptor.rootExtent, descriptor.rootDataLength});
}

int KIsoFileSystem::End_ScanFS() {
  CreateRootRecords();
  SetRootName(kFullScanRootName);
  if (m_pVolume) {
    KIsoHierarchyRebuilder rebuilder(m_pVolume, m_nMediumSectors, this);
    rebuilder.Rebuild(m_SievedDirectories, m_DescribedRoots);
  }
  return platform::kErrorSuccess;
}

int KIsoFileSystem::GetFsCount(int* count) {
  if (count) *count = m_bFullScan;
  return 1;
}

int KIsoFileSystem::BuildTree(KFileTree* tree) {
  KDirTreeBuilder builder;
  return builder.Build(&m_NodeTable, tree, this, 1);
}

bool KIsoFileSystem::MakeExtentRef(const FileNode* node, FileNode* ref) const {
  if (!node || node->IsDirectory()) return false;
  // Nodes may come from a scan-result file: an ISO9660 size is 32-bit, and the run
  // must lie on the medium like every run the walks accept.
  if (node->size < 0 || node->size > 0xFFFFFFFFll) return false;
  IsoEntry entry;
  entry.hasData = true;
  entry.dataLength = static_cast<u32>(node->size);
  entry.extent = GetExtent(node);
  if (!IsoEntryFitsMedium(entry, m_nMediumSectors)) return false;
  *ref = *node;
  ref->timeOrStart = entry.extent;
  ref->typeIndex = 0;
  ref->status = kNodeStatusContiguous;
  return true;
}

int KIsoFileSystem::RecoverFile(FileNode* node, std::string* path) {
  if (!node || !path) return platform::kErrorInvalidParameter;
  if (node->IsDirectory()) return platform::kErrorFunctionFailed;
  FileNode ref{};
  if (!MakeExtentRef(node, &ref)) return platform::kErrorInvalidParameter;
  return SaveContiguousFile(m_pVolume, &ref, *path);
}

IFileStream* KIsoFileSystem::OpenFile(FileNode* node) {
  FileNode ref{};
  if (!MakeExtentRef(node, &ref)) return nullptr;
  return OpenContiguousFile(&ref, m_pVolume);
}

int KIsoFileSystem::Save(IDataStream* stream) {
  if (!stream) return 0;
  u8 words[8];
  WriteLe32(words, static_cast<u32>(m_bFullScan));
  WriteLe32(words + 4, static_cast<u32>(m_nFileCounter));
  if (!WriteExact(stream, words, sizeof(words))) return 0;
  return m_NodeTable.Save(stream);
}

int KIsoFileSystem::Load(IDataStream* stream) {
  if (!stream) return 0;
  u8 words[8];
  if (!ReadExact(stream, words, sizeof(words))) return 0;
  const u32 fullScan = ReadLe32(words);
  const u32 counter = ReadLe32(words + 4);
  m_bFullScan = fullScan ? 1 : 0;
  m_nFileCounter = static_cast<i32>(counter);
  m_SievedDirectories.clear();
  m_DescribedRoots.clear();
  m_NodeTable.SetOwner(this);
  m_NodeTable.Clear();
  return m_NodeTable.Load(stream);
}
