// The disc object's life, its reader list and the Full Scan pass.
#include "Kernel/Disc/KCdDiscFileSystem.h"

#include <new>

#include "platform/Win32Error.h"
#include "Kernel/Disc/DiscReaderKinds.h"
#include "Kernel/FileTree/FileTree.h"


KCdDiscFileSystem::KCdDiscFileSystem() : m_Relay(this), m_Table(kNodeExtraBytes) {
  m_Table.SetOwner(this);
}

KCdDiscFileSystem::~KCdDiscFileSystem() {
  // The readers belong to the registry; only the list of them goes.
  ClearSubTrees();
}

// Leaves m_Readers alone, because ListFullScanReaders calls this and then walks the readers that
// Begin_ScanFS made.
void KCdDiscFileSystem::StartTable() {
  m_Table.SetOwner(this);
  m_Table.Clear();
  ClearSubTrees();
}

void KCdDiscFileSystem::ClearSubTrees() {
  for (KFileTree* tree : m_SubTrees) delete tree;
  m_SubTrees.clear();
}

void KCdDiscFileSystem::ResetState() {
  StartTable();
  m_Readers.clear();
  // Load resets first, so a record refused before its flag is accepted leaves GetFsCount reporting
  // 0.
  m_nFullScan = 0;
}

int KCdDiscFileSystem::AppendReader(IFileSystem* reader, i32 trackIndex, i32 typeId,
                                    i32 sourceFlag) {
  // Running out of memory becomes a 0 with the list unchanged, so the caller can still destroy the
  // reader it holds.
  try {
    m_Readers.push_back({reader, trackIndex, typeId, sourceFlag});
  } catch (const std::bad_alloc&) {
    return 0;
  }
  return 1;
}

i32 KCdDiscFileSystem::GetTrackKey(const FileNode* node) {
  // AddRecord stores the key as unsigned; the cast back turns 0xFFFFFFFF into -1, which is
  // kNoTrack.
  return static_cast<i32>(node->GetReaderU32(0));
}

int KCdDiscFileSystem::Begin_ScanFS() {
  StartTable();
  m_Readers.clear();
  for (const DiscReaderKind& kind : GetFullScanReaderKinds()) {
    IFileSystem* reader = m_Factory.CreateFileSystem(kind.typeId);
    if (!reader) continue;
    reader->SetVolume(m_pVolume);
    // The result is not examined: a reader that reports a failure here still joins the list and
    // receives sectors.
    WithRelay(reader, [](IFileSystem* r) { return r->Begin_ScanFS(); });
    // A reader that cannot be listed is of no use to the scan.
    if (!AppendReader(reader, kNoTrack, kind.typeId, kind.sourceFlag)) {
      m_Factory.DestroyFileSystem(reader);
    }
  }
  m_nFullScan = 1;
  return platform::kErrorSuccess;
}

int KCdDiscFileSystem::ScanSectors(ScanStats* stats, u64 firstSector, const u8* data,
                                   u32 sectorCount) {
  // Every reader sees the same chunk, in the order of the list. Their results are dropped, so one
  // that fails does not keep the data from the next.
  for (const ReaderEntry& entry : m_Readers) {
    WithRelay(entry.reader, [&](IFileSystem* r) {
      return r->ScanSectors(stats, firstSector, data, sectorCount);
    });
  }
  return platform::kErrorSuccess;
}

int KCdDiscFileSystem::End_ScanFS() {
  for (const ReaderEntry& entry : m_Readers) {
    WithRelay(entry.reader, [](IFileSystem* r) { return r->End_ScanFS(); });
  }
  return platform::kErrorSuccess;
}

int KCdDiscFileSystem::GetFsCount(int* count) {
  // The return value only says whether count could be written; whether there was a Full Scan is in
  // *count.
  if (!count) return 0;
  *count = m_nFullScan ? 1 : 0;
  return 1;
}

int KCdDiscFileSystem::BuildFileList(int index) {
  // Checked before either listing, since EnumerateTracks uses the volume without a test of its
  // own.
  if (!m_pVolume) return platform::kErrorDiscNoVolume;
  return index == -1 ? ListTracks() : ListFullScanReaders();
}

IFileStream* KCdDiscFileSystem::OpenFile(FileNode* node) {
  (void)node;
  return nullptr;
}
