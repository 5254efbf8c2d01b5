// The disc object's state record in a scan-result file (little-endian):
//   the node table's record;
//   i32 number of reader entries; i32 full-scan flag;
//   per entry: i32 type id, i32 track index, i32 source flag, then the reader's own
//   state record.
//
// The file is untrusted. Restoring refuses what the disc object never writes: a
// reader type it does not make (itself included, so a record cannot nest disc
// objects), a source flag that is not its type's, a track outside the table of
// contents, a flag other than 0 or 1, more entries than 99 tracks can carry; and any
// short read ends the restore.
#include "platform/Win32Error.h"
#include "Kernel/Disc/DiscReaderKinds.h"
#include "Kernel/Disc/KCdDiscFileSystem.h"


namespace {

// Each data track carries at most one reader of each of the four Quick Scan kinds; a
// Full Scan has four readers.
constexpr int kMaxReaderEntries = KCdDiscFileSystem::kMaxTracks * 4;

int WriteI32(IDataStream* stream, i32 value) { return WriteU32(stream, static_cast<u32>(value)); }

int ReadI32(IDataStream* stream, i32* value) {
  u32 bits = 0;
  if (!ReadU32(stream, &bits)) return 0;
  *value = static_cast<i32>(bits);
  return 1;
}

bool IsStoredEntryValid(i32 typeId, i32 trackIndex, i32 sourceFlag) {
  const int flag = GetDiscReaderSourceFlag(typeId);
  return flag != 0 && flag == sourceFlag && trackIndex >= KCdDiscFileSystem::kNoTrack &&
         trackIndex < KCdDiscFileSystem::kMaxTracks;
}

}  // namespace

int KCdDiscFileSystem::Save(IDataStream* stream) {
  if (!stream) return 0;
  if (!m_Table.Save(stream)) return 0;
  if (!WriteI32(stream, static_cast<i32>(m_Readers.size())) || !WriteI32(stream, m_nFullScan)) {
    return 0;
  }
  for (const ReaderEntry& entry : m_Readers) {
    if (!WriteI32(stream, entry.typeId) || !WriteI32(stream, entry.trackIndex) ||
        !WriteI32(stream, entry.sourceFlag)) {
      return 0;
    }
    if (!entry.reader->Save(stream)) return 0;
  }
  return 1;
}

int KCdDiscFileSystem::Load(IDataStream* stream) {
  if (!stream) return 0;
  ResetState();
  if (!m_Table.Load(stream)) return 0;
  i32 count = 0;
  i32 fullScan = 0;
  if (!ReadI32(stream, &count) || !ReadI32(stream, &fullScan)) return 0;
  if (count < 0 || count > kMaxReaderEntries || (fullScan != 0 && fullScan != 1)) return 0;
  m_nFullScan = fullScan;

  for (i32 i = 0; i < count; ++i) {
    i32 typeId = 0;
    i32 trackIndex = 0;
    i32 sourceFlag = 0;
    if (!ReadI32(stream, &typeId) || !ReadI32(stream, &trackIndex) ||
        !ReadI32(stream, &sourceFlag)) {
      return 0;
    }
    if (!IsStoredEntryValid(typeId, trackIndex, sourceFlag)) return 0;
    IFileSystem* reader = m_Factory.CreateFileSystem(typeId);
    if (!reader) return 0;
    reader->SetVolume(m_pVolume);
    // A reader that could not take its record is of no use; it goes at once rather
    // than waiting in the registry.
    if (!reader->Load(stream)) {
      m_Factory.DestroyFileSystem(reader);
      return 0;
    }
    reader->SetVolume(m_pVolume);
    if (!AppendReader(reader, trackIndex, typeId, sourceFlag)) {
      m_Factory.DestroyFileSystem(reader);
      return 0;
    }
  }
  return 1;
}
