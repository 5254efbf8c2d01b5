/*
 * Keeps the files and folders of an ISO9660 disc in a node table, filled in one of two ways.
 * Listing a track mounts its descriptors and walks its directories; a full pass collects directory
 * starts and described roots sector by sector, then rebuilds the hierarchy from them at the end.
 * Both ways deliver entries through AddEntry, after the root records were made. Reading a file
 * back goes through its single run of sectors, or through the section map when its sections are
 * scattered. That map is keyed by node pointers, so it lives and is cleared with the table.
 */
#include "Kernel/Iso/IsoFileSystem.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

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
#include "Kernel/Iso/IsoWalkBounds.h"
#include "Kernel/Stream/KExtentFileStream.h"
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

// Without a volume or its geometry the defaults stay: 2048-byte sectors and a medium size of 0,
// which the bounds checks take as unknown.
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

// Receives each entry from the track reader and the rebuilder. An overlong name is cut, not
// refused; 0 is returned only when the entry cap is reached or no node can be allocated.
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
    // The sum over all sections, while the extent stored below is that of the first one.
    // LoadSplitFiles checks a saved record against both.
    node->size = static_cast<i64>(entry.Size());
    node->timeOrStart = entry.fileTime;
    node->SetReaderU32(0, entry.extent);
    // Sections that follow each other are one run from the extent, as any file is.
    if (!entry.sections.empty() && !IsoSectionsAreOneRun(entry.sections)) m_SplitFiles[node] = entry.sections;
  } else {
    node->flags = kNodeFlagsFolder;
  }
  return 1;
}

// The split-file map points at nodes of the table, so the two must be emptied together or its keys
// would outlive their nodes.
void KIsoFileSystem::ClearNodes() {
  m_NodeTable.SetOwner(this);
  m_NodeTable.Clear();
  m_SplitFiles.clear();
}

void KIsoFileSystem::CreateRootRecords() {
  const std::string title = DriveTitleOf(m_pVolume);
  const std::string_view name = std::string_view(title).substr(0, iso::kRootNameCapacity);
  (void)CreateRootAndLostFiles(&m_NodeTable, {name, iso::kRootNameCapacity, kNodeStatusExisting});
}

void KIsoFileSystem::SetRootName(const std::string& name) {
  SetRootNodeName(&m_NodeTable, name, iso::kRootNameCapacity);
}

// After a full pass this returns early, since clearing the table here would throw away the rebuilt
// hierarchy.
int KIsoFileSystem::BuildFileList(int track) {
  if (!m_pVolume || m_bFullScan) return platform::kErrorSuccess;
  ClearNodes();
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
  // The label is known only once the descriptors were read, so the root keeps the drive's title
  // when that step fails.
  SetRootName(reader.GetLabel() + (m_bJoliet ? "(Joliet)" : "(ISO9660)"));
  return reader.ListDirectories();
}

// Drops the results of an earlier pass and fixes the year limit anew, so that every sector of this
// pass is judged by the same one.
int KIsoFileSystem::Begin_ScanFS() {
  m_SievedDirectories.clear();
  m_DescribedRoots.clear();
  ClearNodes();
  m_nFileCounter = 0;
  m_bFullScan = 1;
  m_nNewestYear = IsoNewestPlausibleYear();
  return platform::kErrorSuccess;
}

// Each sector is judged on its own, so how the pass divides the medium into buffers does not
// matter. A call with no data, or on a volume of other sector sizes, is skipped and still reported
// as success.
int KIsoFileSystem::ScanSectors(ScanStats* stats, u64 firstSector, const u8* data, u32 sectorCount) {
  if (!data || m_nBytesPerSector != iso::kSectorSize) return platform::kErrorSuccess;
  for (u32 i = 0; i < sectorCount; ++i) {
    const std::span<const u8> sector(data + static_cast<size_t>(i) * iso::kSectorSize, iso::kSectorSize);
    NoteDescribedRoot(sector);
    u32 size = 0;
    if (!IsoIsDirectoryStart(sector, firstSector + i, m_nNewestYear, &size)) continue;
    if (m_SievedDirectories.size() < iso::kMaxDirectoryHits) {
      // The cast loses nothing: the sieve rejects sector numbers above 0xFFFFFFFF.
      m_SievedDirectories.push_back({static_cast<u32>(firstSector + i), size});
    }
    // Records are counted even when the list of directories is full and the hit itself was
    // dropped.
    if (stats) stats->counts[kStatIsoRecords] += IsoCountRecords(sector);
  }
  return platform::kErrorSuccess;
}

// Gives the rebuild roots by way of the descriptors, besides the directories the sieve recognises
// by their own entries.
void KIsoFileSystem::NoteDescribedRoot(std::span<const u8> sector) {
  IsoVolumeDescriptor descriptor;
  if (!IsoVolumeDescriptor::Parse(sector, &descriptor) || !descriptor.hasRootRecord) return;
  if (descriptor.type != iso::kDescriptorPrimary && descriptor.type != iso::kDescriptorSupplementary) return;
  if (m_DescribedRoots.size() < iso::kMaxDirectoryHits)
    m_DescribedRoots.push_back({descriptor.rootExtent, descriptor.rootDataLength});
}

// The root records must come before the rebuild, which adds its entries behind them.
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

const std::vector<IsoFileSection>* KIsoFileSystem::GetSplitSections(const FileNode* node) const {
  const auto found = m_SplitFiles.find(node);
  return found == m_SplitFiles.end() ? nullptr : &found->second;
}

// On false, runs may already hold the sections that came before the failing one, so callers must
// not use it then.
bool KIsoFileSystem::GetDataRuns(const FileNode* node, KExtentList* runs) const {
  if (!node || !runs || node->IsDirectory() || node->size < 0) return false;
  runs->Clear();
  if (const std::vector<IsoFileSection>* sections = GetSplitSections(node)) {
    for (const IsoFileSection& section : *sections) {
      if (!IsoRunFitsMedium(section.extent, section.length, m_nMediumSectors)) return false;
      if (!runs->Add(section.extent, static_cast<u32>(IsoSectorsFor(section.length)))) return false;
    }
    return true;
  }
  // Nodes may come from a scan-result file: the run must lie on the medium like every
  // run the walks accept.
  const u64 size = static_cast<u64>(node->size);
  if (!IsoRunFitsMedium(GetExtent(node), size, m_nMediumSectors)) return false;
  return size == 0 || runs->Add(GetExtent(node), static_cast<u32>(IsoSectorsFor(size)));
}

// Works on a copy because timeOrStart holds the file time in the table's node but the start sector
// in a contiguous reference.
bool KIsoFileSystem::MakeExtentRef(const FileNode* node, FileNode* ref) const {
  if (!node || node->IsDirectory() || node->size < 0) return false;
  if (!IsoRunFitsMedium(GetExtent(node), static_cast<u64>(node->size), m_nMediumSectors)) return false;
  *ref = *node;
  ref->timeOrStart = GetExtent(node);
  ref->typeIndex = 0;
  ref->status = kNodeStatusContiguous;
  return true;
}

IFileStream* KIsoFileSystem::OpenSplitFile(const FileNode* node) {
  KExtentList runs;
  if (!m_pVolume || !GetDataRuns(node, &runs)) return nullptr;
  // The runs count ISO9660's sectors, which every volume's reads deliver whatever
  // sector size its geometry states.
  std::unique_ptr<KExtentFileStream> stream(new (std::nothrow) KExtentFileStream(node, m_pVolume, iso::kSectorSize));
  if (!stream || !stream->SetExtents(runs)) return nullptr;
  // Ownership passes to the caller; until here the stream is freed on failure.
  return stream.release();
}

int KIsoFileSystem::RecoverFile(FileNode* node, std::string* path) {
  if (!node || !path) return platform::kErrorInvalidParameter;
  if (node->IsDirectory()) return platform::kErrorFunctionFailed;
  // Split files must be sorted out first: taken as one run from the first extent, they would yield
  // sectors that belong to other data.
  if (GetSplitSections(node)) {
    std::unique_ptr<IFileStream> stream(OpenSplitFile(node));
    if (!stream) return platform::kErrorInvalidParameter;
    return SaveStreamToFile(stream.get(), static_cast<u64>(node->size), kOpticalChunkSectors * iso::kSectorSize,
                            *path);
  }
  FileNode ref{};
  if (!MakeExtentRef(node, &ref)) return platform::kErrorInvalidParameter;
  return SaveContiguousFile(m_pVolume, &ref, *path);
}

IFileStream* KIsoFileSystem::OpenFile(FileNode* node) {
  if (GetSplitSections(node)) return OpenSplitFile(node);
  FileNode ref{};
  if (!MakeExtentRef(node, &ref)) return nullptr;
  return OpenContiguousFile(&ref, m_pVolume);
}

int KIsoFileSystem::Save(IDataStream* stream) {
  if (!stream) return 0;
  u8 words[8];
  // A full scan with split files writes 0x10001, one without them writes 1.
  const u32 flagWord = static_cast<u32>(m_bFullScan) | (m_SplitFiles.empty() ? 0 : kStateSplitFilesFollow);
  WriteLe32(words, flagWord);
  WriteLe32(words + 4, static_cast<u32>(m_nFileCounter));
  if (!WriteExact(stream, words, sizeof(words))) return 0;
  if (!m_NodeTable.Save(stream)) return 0;
  return m_SplitFiles.empty() ? 1 : SaveSplitFiles(stream);
}

// Walks the table and not the map, whose order is arbitrary, so that the indexes ascend as
// LoadSplitFiles demands.
int KIsoFileSystem::SaveSplitFiles(IDataStream* stream) const {
  if (!WriteU32(stream, static_cast<u32>(m_SplitFiles.size()))) return 0;
  for (int i = 0; i < m_NodeTable.GetCount(); ++i) {
    const std::vector<IsoFileSection>* sections = GetSplitSections(m_NodeTable.GetAt(i));
    if (!sections) continue;
    if (!WriteU32(stream, static_cast<u32>(i)) || !WriteU32(stream, static_cast<u32>(sections->size()))) return 0;
    for (const IsoFileSection& section : *sections) {
      if (!WriteU32(stream, section.extent) || !WriteU32(stream, section.length)) return 0;
    }
  }
  return 1;
}

// The old nodes are dropped before the new table is read, so a failed load does not bring them
// back. Split files come last because their records name nodes by index. The lists gathered by a
// pass are not part of the record and start empty.
int KIsoFileSystem::Load(IDataStream* stream) {
  if (!stream) return 0;
  u8 words[8];
  if (!ReadExact(stream, words, sizeof(words))) return 0;
  const u32 flagWord = ReadLe32(words);
  const u32 counter = ReadLe32(words + 4);
  m_bFullScan = (flagWord & ~kStateSplitFilesFollow) ? 1 : 0;
  m_nFileCounter = static_cast<i32>(counter);
  m_SievedDirectories.clear();
  m_DescribedRoots.clear();
  ClearNodes();
  if (!m_NodeTable.Load(stream)) return 0;
  return (flagWord & kStateSplitFilesFollow) ? LoadSplitFiles(stream) : 1;
}

int KIsoFileSystem::LoadSplitFiles(IDataStream* stream) {
  u32 files = 0;
  if (!ReadU32(stream, &files) || files > static_cast<u32>(m_NodeTable.GetCount())) return 0;
  // Starts below zero in a signed 64-bit type so that index 0 is accepted for the first file.
  i64 previous = -1;
  for (u32 f = 0; f < files; ++f) {
    u32 index = 0;
    u32 count = 0;
    if (!ReadU32(stream, &index) || !ReadU32(stream, &count)) return 0;
    // Each node once, in table order; a split file has two sections at least.
    if (static_cast<i64>(index) <= previous || index >= static_cast<u32>(m_NodeTable.GetCount())) return 0;
    if (count < 2 || count > iso::kMaxFileSections) return 0;
    previous = index;
    const FileNode* node = m_NodeTable.GetAt(static_cast<int>(index));
    if (node->IsDirectory()) return 0;
    std::vector<IsoFileSection> sections;
    u64 total = 0;
    for (u32 i = 0; i < count; ++i) {
      IsoFileSection section;
      if (!ReadU32(stream, &section.extent) || !ReadU32(stream, &section.length)) return 0;
      // As the walks join them: every section but the last fills whole sectors.
      if (i + 1 < count && section.length % iso::kSectorSize != 0) return 0;
      // Cannot overflow: at most 2^20 sections of less than 2^32 bytes stay below 2^52.
      total += section.length;
      sections.push_back(section);
    }
    // The sections must agree with what AddEntry stored in the node: the first extent, and a size
    // equal to their sum.
    if (sections.front().extent != GetExtent(node) || node->size < 0 || total != static_cast<u64>(node->size))
      return 0;
    m_SplitFiles[node] = std::move(sections);
  }
  return 1;
}
