// The disc object's own records: the drive's root, "Lost Files", "Audio Tracks" and
// one record per track, and the listings of a Quick Scan and after a Full Scan.
#include <cstdio>
#include <cstring>

#include "platform/Win32Error.h"
#include "Kernel/Disc/DiscReaderKinds.h"
#include "Kernel/Disc/KCdDiscFileSystem.h"
#include "Kernel/FileSystem/ReaderNodes.h"
#include "Kernel/Strings/StringIds.h"
#include "Kernel/Strings/StringTable.h"
#include "Kernel/Volume/VolumeIO.h"


namespace {

constexpr u32 kAudioFolderId = 10;
constexpr u32 kFirstTrackId = 20;
// Name, size, attributes and status valid; marks drawn.
constexpr u16 kAudioTrackFlags =
    kNodeFlagNameValid | kNodeFlagSizeValid | kNodeFlagAttributesValid | kNodeFlagMarksDrawn;

// The longest prefix of text of at most limit bytes that does not end inside a UTF-8
// character.
std::string CutToLength(std::string text, size_t limit) {
  if (text.size() <= limit) return text;
  size_t end = limit;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  text.resize(end);
  return text;
}

std::string TrackName(const char* format, int track) {
  char name[32];
  std::snprintf(name, sizeof(name), format, track);
  return name;
}

}  // namespace

std::string KCdDiscFileSystem::MakeDriveTitle(const std::string& name,
                                              const std::string& description) {
  return CutToLength(::MakeDriveTitle(name, description), kMaxTitleLength);
}

FileNode* KCdDiscFileSystem::AddRecord(const std::string& name, u32 id, u32 parentId, u16 flags,
                                       u16 status, u16 attributes, i64 size, i32 trackKey) {
  FileNode* node = AllocReaderNode(&m_Table, name, id, parentId, flags, status, attributes);
  if (!node) return nullptr;
  node->size = size;
  node->SetReaderU32(0, static_cast<u32>(trackKey));
  return node;
}

int KCdDiscFileSystem::CreateRootRecords() {
  if (!AddRecord(CutToLength(DriveTitleOf(m_pVolume), kMaxTitleLength), kRootNodeId, kRootNodeId,
                 kNodeFlagsSpecialFolder, kNodeStatusExisting, kNodeAttrDirectory, 0, kNoTrack)) {
    return 0;
  }
  if (!AddRecord(LoadEngineString(kStrLostFiles), kLostFilesNodeId, kRootNodeId,
                 kNodeFlagsSpecialFolder, kNodeStatusLostFolder, kNodeAttrDirectory, 0,
                 kNoTrack)) {
    return 0;
  }
  if (!AddRecord("Audio Tracks", kAudioFolderId, kRootNodeId, kNodeFlagsSpecialFolder,
                 kNodeStatusExisting, kNodeAttrAudioFolder | kNodeAttrDirectory, 0, kNoTrack)) {
    return 0;
  }
  return 1;
}

void KCdDiscFileSystem::EnumerateTracks() {
  int count = m_pVolume->GetTrackCount();
  // A table of contents holds at most 99 tracks; a volume that says more is damaged,
  // and a scan-result file could not carry the readers of more.
  if (count > kMaxTracks) count = kMaxTracks;
  for (int i = 0; i < count; ++i) {
    i64 start = 0;
    i64 length = 0;
    int isAudio = 0;
    if (!m_pVolume->GetTrackInfo(i, &start, &length, &isAudio)) continue;
    const u32 id = kFirstTrackId + static_cast<u32>(i);
    if (isAudio) {
      const i64 size = length > 0 ? length * static_cast<i64>(kRawSectorBytes) : 0;
      if (!AddRecord(TrackName("AudioTrack%.2d.cda", i + 1), id, kAudioFolderId,
                     kAudioTrackFlags, kNodeStatusExisting, kNodeAttrAudioTrack, size, i)) {
        return;
      }
      continue;
    }
    if (!AddRecord(TrackName("Track%.2d", i + 1), id, kRootNodeId, kNodeFlagsSpecialFolder,
                   kNodeStatusExisting, kNodeAttrReaderRoot | kNodeAttrDirectory, 0, i)) {
      return;
    }
    MountTrackReaders(i);
  }
}

void KCdDiscFileSystem::MountTrackReaders(int track) {
  for (const DiscReaderKind& kind : GetQuickScanReaderKinds()) {
    IFileSystem* reader = m_Factory.CreateFileSystem(kind.typeId);
    if (!reader) continue;
    reader->SetVolume(m_pVolume);
    const int result = WithRelay(reader, [&](IFileSystem* r) { return r->BuildFileList(track + 1); });
    if (result != platform::kErrorSuccess || !AppendReader(reader, track, kind.typeId, kind.sourceFlag)) {
      m_Factory.DestroyFileSystem(reader);
    }
  }
}

int KCdDiscFileSystem::ListTracks() {
  StartTable();
  CreateRootRecords();
  SetPhase(kPhaseListFiles);
  SetMaxValue(1);
  Start();
  EnumerateTracks();
  Finish();
  return platform::kErrorSuccess;
}

int KCdDiscFileSystem::ListFullScanReaders() {
  StartTable();
  CreateRootRecords();
  for (const ReaderEntry& entry : m_Readers) {
    WithRelay(entry.reader, [](IFileSystem* r) { return r->BuildFileList(0); });
  }
  Finish();
  return platform::kErrorSuccess;
}
