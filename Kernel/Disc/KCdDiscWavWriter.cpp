// Writing an audio track out as a WAV file.
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "platform/Win32Error.h"
#include "Kernel/Disc/KCdDiscFileSystem.h"
#include "Kernel/Disc/WavHeader.h"
#include "Kernel/Volume/ContentRead.h"
#include "Kernel/Volume/VolumeIO.h"


int KCdDiscFileSystem::RecoverFile(FileNode* node, std::string* path) {
  if (!m_pVolume || !node || !path || node->owner != this ||
      !(node->attributes & kNodeAttrAudioTrack)) {
    return platform::kErrorInvalidParameter;
  }
  i64 start = 0;
  i64 length = 0;
  int isAudio = 0;
  if (!m_pVolume->GetTrackInfo(GetTrackKey(node), &start, &length, &isAudio) || !isAudio) {
    return platform::kErrorInvalidParameter;
  }
  return WriteTrackAsWav(node, start, length, path);
}

int KCdDiscFileSystem::WriteTrackAsWav(const FileNode* node, i64 trackStart, i64 trackLength,
                                       std::string* path) {
  constexpr u32 kChunkBytes = kWavChunkSectors * kRawSectorBytes;
  std::unique_ptr<u8[]> chunk(new (std::nothrow) u8[kChunkBytes]);
  if (!chunk) return platform::kErrorNotEnoughMemory;
  // The caller chose the name (and made it safe); the track is written under it
  // with ".wav" added, and the caller learns the name used.
  path->append(".wav");

  // The record's size, but never more than the track holds or a header can announce
  // (a record restored from a scan-result file may disagree with the disc).
  const u64 trackSectors = trackLength > 0 ? static_cast<u64>(trackLength) : 0;
  u64 dataBytes = node->size > 0 ? static_cast<u64>(node->size) : 0;
  dataBytes = std::min<u64>({dataBytes, trackSectors * kRawSectorBytes, kWavMaxDataBytes});

  int error = platform::kErrorSuccess;
  const platform::FileHandle file = CreateNewFile(*path, &error);
  if (file == platform::kInvalidFileHandle) return error;
  // A write error outranks a close error; a failed close still means the file may
  // not hold what was written.
  auto closeWith = [&](int result) {
    const int closed = CloseFile(file);
    return result != platform::kErrorSuccess ? result : closed;
  };
  auto finishWith = [&](int result) {
    Finish();
    return closeWith(result);
  };

  const auto header = MakeWavHeader(static_cast<u32>(dataBytes));
  u32 headerOffset = 0;
  for (u32 piece : kWavHeaderPieces) {
    u32 written = 0;
    const int result = WriteAll(file, header.data() + headerOffset, piece, &written);
    if (result != platform::kErrorSuccess) return closeWith(result);
    headerOffset += piece;
  }

  SetPhase(kPhaseWriteFile);
  SetMaxValue(dataBytes);
  Start();

  u64 total = 0;
  for (u64 v = 0; v * kRawSectorBytes < dataBytes; v += kWavChunkSectors) {
    if (IsCanceled()) return finishWith(platform::kErrorCancelled);
    const u32 count = static_cast<u32>(std::min<u64>(kWavChunkSectors, trackSectors - v));
    const u64 chunkBytes = u64{count} * kRawSectorBytes;
    const u64 dataOffset = v * kRawSectorBytes;
    const u32 length = static_cast<u32>(std::min<u64>(chunkBytes, dataBytes - dataOffset));
    // Every byte of an audio sector is the track's sound; the file's offsets are
    // counted from its data, after the header.
    KContentReadScope fileData({static_cast<u64>(trackStart) + v, 0, length, dataOffset});
    if (m_pVolume->ReadRawSectors(static_cast<u64>(trackStart) + v, chunk.get(), count) !=
        platform::kErrorSuccess) {
      std::memset(chunk.get(), 0, chunkBytes);
    }
    u32 written = 0;
    const int result = WriteAll(file, chunk.get(), length, &written);
    total += written;
    SetValue(total);
    if (result != platform::kErrorSuccess) return finishWith(result);
  }
  SetValue(dataBytes);
  return finishWith(platform::kErrorSuccess);
}
