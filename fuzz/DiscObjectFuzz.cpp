// The disc object, the top of every scan, over a medium whose table of contents comes
// from the input: the Quick Scan lists the tracks and mounts the UDF, FAT, ISO9660
// and Joliet readers on each data track; the Full Scan runs the engine's sector pass
// over the whole medium with UDF, FAT, Joliet and the Deep Scan (the shipped
// recognisers of Ostrel.api); audio tracks are written as WAV files into a scratch
// folder; the joined tree is built, walked and its files read; the state is saved
// and loaded into a new disc object. Input:
//   u8   options   bits 0-1: Quick Scan and Full Scan (0), Quick Scan only (1), Full
//                  Scan only (2), both and the state saved and loaded (3); bit 2: the
//                  drive has no name and no description; bit 3: a description longer
//                  than a record's name can hold, in two-byte characters; bits 4-5:
//                  the sector size the geometry states, 2048, 512, 2352 or 0 (reads
//                  give 2048-byte sectors whatever it says)
//   u8   the track count the volume answers (the disc object keeps 99 at most)
//   u8   cancel while writing a track at the n-th check (0: never); also where a
//        saved state's stream fills up, in 256ths of the state's size
//   u16  raw sectors readable: a raw read touching this sector or a later one fails
//   then, for each of the first kTableTracks tracks the count claims, u16 start,
//   u16 length (sectors), u8 flags (bit 0 audio, bit 1 the volume cannot say)
//   then the medium in the sparse form of support/SparseMedium.h.
// A track written out must be the WAV header and, sector by sector, the track's raw
// bytes or silence; a second write under the same name must find the file there. A
// loaded state writes no track over a disc whose tracks are not audio; a state saved
// into a stream that fills up is reported unsaved.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/Win32Error.h"
#include "Kernel/Disc/KCdDiscFileSystem.h"
#include "Kernel/Disc/WavHeader.h"
#include "Kernel/FileSystem/KFileSystemFactory.h"
#include "Kernel/FileSystem/SectorPass.h"
#include "Kernel/FileTree/FileTree.h"
#include "support/FuzzStream.h"
#include "support/ScratchFolder.h"
#include "support/ShippedRawTypes.h"
#include "support/SparseMedium.h"
#include "support/TrackVolume.h"
#include "support/TreeExercise.h"

namespace {

constexpr int kDiscTypeId = 8;
constexpr size_t kHeaderBytes = 5;
constexpr size_t kTableTracks = 8;
constexpr size_t kTrackEntryBytes = 5;
constexpr uint32_t kMaxSectors = 1024;
// Tracks longer than this are listed but not written out: a hostile table would
// otherwise have every run write hundreds of megabytes.
constexpr i64 kMaxWrittenTrackSectors = 48;
constexpr int kMaxWrittenTracks = 3;
constexpr int kOpens = 8;
constexpr u32 kReadBytes = 4096;
constexpr u32 kStatedSectorSizes[] = {2048, 512, 2352, 0};

u16 Le16(const uint8_t* p) { return static_cast<u16>(p[0] | (p[1] << 8)); }

// Says cancel at the n-th question (never for 0).
class CancelAt final : public IProgress {
 public:
  explicit CancelAt(int n) : m_nLeft(n) {}
  int IsCanceled() override { return m_nLeft > 0 && --m_nLeft == 0 ? 1 : 0; }

 private:
  int m_nLeft;
};

std::vector<u8> ReadWholeFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  std::vector<u8> bytes(in ? static_cast<size_t>(in.tellg()) : 0);
  in.seekg(0);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return bytes;
}

// A written track: the header announcing dataBytes, then per sector the raw bytes the
// volume holds or zeros (a chunk that could not be read).
void CheckWrittenTrack(const std::filesystem::path& path, fuzzing::TrackVolume& volume, i64 start, u64 dataBytes) {
  const std::vector<u8> file = ReadWholeFile(path);
  const auto header = MakeWavHeader(static_cast<u32>(dataBytes));
  if (file.size() != kWavHeaderBytes + dataBytes || !std::equal(header.begin(), header.end(), file.begin())) {
    std::abort();
  }
  std::vector<u8> raw(fuzzing::TrackVolume::kRawSectorBytes);
  for (u64 at = 0; at < dataBytes; at += raw.size()) {
    const size_t length = static_cast<size_t>(std::min<u64>(raw.size(), dataBytes - at));
    volume.RawSector(static_cast<u64>(start) + at / raw.size(), raw.data());
    const u8* written = file.data() + kWavHeaderBytes + at;
    const bool same = std::memcmp(written, raw.data(), length) == 0;
    const bool silent = std::all_of(written, written + length, [](u8 b) { return b == 0; });
    if (!same && !silent) std::abort();
  }
}

void WriteAudioTracks(KCdDiscFileSystem* disc, fuzzing::TrackVolume& volume, int cancelAt) {
  fuzzing::ClearScratchFolder();
  const KFileNodeTable& table = disc->GetNodeTable();
  int written = 0;
  for (int i = 0; i < table.GetCount() && written < kMaxWrittenTracks; ++i) {
    FileNode* node = table.GetAt(i);
    const std::string name = (fuzzing::ScratchFolder() / ("track" + std::to_string(i))).string();
    std::string path = name;
    if (!(node->attributes & kNodeAttrAudioTrack)) {
      if (disc->RecoverFile(node, &path) != platform::kErrorInvalidParameter) std::abort();
      continue;
    }
    i64 start = 0;
    i64 length = 0;
    int isAudio = 0;
    if (!volume.GetTrackInfo(KCdDiscFileSystem::GetTrackKey(node), &start, &length, &isAudio) || !isAudio ||
        length > kMaxWrittenTrackSectors) {
      continue;
    }
    ++written;
    CancelAt cancel(cancelAt);
    disc->SetProgress(&cancel);
    const int result = disc->RecoverFile(node, &path);
    disc->SetProgress(nullptr);
    if (path != name + ".wav") std::abort();
    const u64 dataBytes = std::min<u64>(node->size > 0 ? static_cast<u64>(node->size) : 0,
                                        static_cast<u64>(std::max<i64>(length, 0)) * KCdDiscFileSystem::kRawSectorBytes);
    const u64 chunkBytes = u64{KCdDiscFileSystem::kWavChunkSectors} * KCdDiscFileSystem::kRawSectorBytes;
    const u64 chunks = (dataBytes + chunkBytes - 1) / chunkBytes;
    const bool cancelled = cancelAt > 0 && static_cast<u64>(cancelAt) <= chunks;
    if (result != (cancelled ? platform::kErrorCancelled : platform::kErrorSuccess)) std::abort();
    if (!cancelled) CheckWrittenTrack(path, volume, start, dataBytes);
    // The name is taken now; the file there stays as it was.
    const std::vector<u8> before = ReadWholeFile(path);
    std::string again = name;
    if (disc->RecoverFile(node, &again) != platform::kErrorFileExists || ReadWholeFile(path) != before) std::abort();
  }
}

// A stream that takes at most room bytes.
class FullStream final : public IDataStream {
 public:
  explicit FullStream(size_t room) : m_nRoom(room) {}
  int Read(void*, u32, u32* done) override {
    if (done) *done = 0;
    return 0;
  }
  int Write(const void*, u32 length, u32* done) override {
    const u32 n = static_cast<u32>(std::min<size_t>(length, m_nRoom));
    m_nRoom -= n;
    if (done) *done = n;
    return n == length ? 1 : 0;
  }

 private:
  size_t m_nRoom;
};

void ExerciseDisc(KCdDiscFileSystem* disc) {
  fuzzing::ExerciseReader(disc, const_cast<KFileNodeTable*>(&disc->GetNodeTable()), kOpens, kReadBytes);
  KFileTree tree;
  if (disc->BuildTree(&tree) == platform::kErrorSuccess) fuzzing::ReadTreeFiles(&tree, kOpens, kReadBytes);
}

// The same medium with every track's kind turned over: another disc in the drive.
void RecoverOverOtherDisc(KCdDiscFileSystem* restored, const fuzzing::TrackVolume& volume) {
  fuzzing::TrackVolume other(&volume.Bytes());
  other.trackTable = volume.trackTable;
  other.trackCount = volume.trackCount;
  for (fuzzing::TrackEntry& track : other.trackTable) track.audio = !track.audio;
  restored->SetVolume(&other);
  const KFileNodeTable& table = restored->GetNodeTable();
  for (int i = 0; i < table.GetCount(); ++i) {
    FileNode* node = table.GetAt(i);
    std::string path = (fuzzing::ScratchFolder() / "other").string();
    if ((node->attributes & kNodeAttrAudioTrack) && restored->RecoverFile(node, &path) != platform::kErrorInvalidParameter) {
      std::abort();
    }
  }
  restored->SetVolume(nullptr);
}

void SaveAndLoad(KCdDiscFileSystem* disc, fuzzing::TrackVolume& volume, KFileSystemFactory& factory, int fillAt) {
  fuzzing::FuzzStream saved;
  if (!disc->Save(&saved)) return;
  FullStream full(saved.Bytes().size() * static_cast<size_t>(fillAt) / 256);
  if (disc->Save(&full)) std::abort();
  fuzzing::FuzzStream in(saved.Bytes().data(), saved.Bytes().size());
  auto* restored = static_cast<KCdDiscFileSystem*>(factory.CreateFileSystem(kDiscTypeId));
  if (!restored) return;
  restored->SetVolume(&volume);
  if (!restored->Load(&in) || restored->GetReaders().size() != disc->GetReaders().size()) std::abort();
  int count = 0;
  restored->GetFsCount(&count);
  if (count > 0) restored->BuildFileList(0);
  ExerciseDisc(restored);
  RecoverOverOtherDisc(restored, volume);
  factory.DestroyFileSystem(restored);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < kHeaderBytes) return 0;
  fuzzing::ShippedRawTypes();
  const u8 options = data[0];
  const int claimedTracks = data[1];
  const int cancelAt = data[2];
  const u16 rawReadable = Le16(data + 3);
  size_t at = kHeaderBytes;
  std::vector<fuzzing::TrackEntry> tracks;
  for (size_t i = 0; i < std::min<size_t>(claimedTracks, kTableTracks) && at + kTrackEntryBytes <= size; ++i) {
    const uint8_t* p = data + at;
    tracks.push_back({Le16(p), Le16(p + 2), (p[4] & 1) != 0, (p[4] & 2) != 0});
    at += kTrackEntryBytes;
  }
  static fuzzing::SparseMedium medium;
  fuzzing::DecodeSparseMedium(data + at, size - at, kMaxSectors, true, &medium);
  fuzzing::TrackVolume volume(&medium.bytes);
  volume.trackTable = tracks;
  volume.trackCount = claimedTracks;
  volume.rawUnreadableFrom = rawReadable;
  if (options & 4) volume.name = volume.description = "";
  volume.statedBytesPerSector = kStatedSectorSizes[(options >> 4) & 3];
  if (options & 8) {
    for (size_t i = 0; i < KCdDiscFileSystem::kMaxTitleLength; ++i) volume.description += "\xC3\xA9";
  }
  const std::string title = KCdDiscFileSystem::MakeDriveTitle(volume.name, volume.description);
  if (title.size() > KCdDiscFileSystem::kMaxTitleLength ||
      (!title.empty() && title.size() < volume.description.size() && (static_cast<u8>(title.back()) & 0xC0) == 0xC0)) {
    std::abort();
  }

  KFileSystemFactory factory;
  const int walk = options & 3;
  if (walk != 2) {
    auto* disc = static_cast<KCdDiscFileSystem*>(factory.CreateFileSystem(kDiscTypeId));
    if (!disc) return 0;
    disc->SetVolume(&volume);
    disc->BuildFileList(-1);
    WriteAudioTracks(disc, volume, cancelAt);
    ExerciseDisc(disc);
    if (walk == 3) SaveAndLoad(disc, volume, factory, cancelAt);
    factory.DestroyFileSystem(disc);
  }
  if (walk != 1) {
    auto* disc = static_cast<KCdDiscFileSystem*>(factory.CreateFileSystem(kDiscTypeId));
    if (!disc) return 0;
    disc->SetVolume(&volume);
    kernel::ScanWholeMedium(&volume, {disc});
    disc->BuildFileList(0);
    ExerciseDisc(disc);
    if (walk == 3) SaveAndLoad(disc, volume, factory, cancelAt);
    factory.DestroyFileSystem(disc);
  }
  return 0;
}
