/*
 * Copies a found file's data to a new file on disk, or opens it as a stream. Each saver checks its
 * arguments, gets its chunk buffer, creates the file, runs one of the two copy loops and closes
 * the file whatever the loop returned. The loops share their progress steps: StartCopy once,
 * EndIfCanceled before a chunk is read, WriteChunk after it, and a Finish on every way out. A
 * failed read becomes zeros and the copy goes on, while a failed write ends it.
 */
#include "Kernel/FileSystem/KFileSystemBase.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "platform/Win32Error.h"
#include "Kernel/FileNode/FileNode.h"
#include "Kernel/Stream/KExtentFileStream.h"
#include "Kernel/Volume/ContentRead.h"
#include "Kernel/Volume/VolumeIO.h"


namespace {

constexpr u32 kOpticalSectorBytes = 2048;
constexpr u32 kOtherSectorBytes = 512;

// A negative size counts as empty; cast directly, -1 would become 2^64 - 1 bytes to copy.
u64 NodeSize(const FileNode* node) { return node->size > 0 ? static_cast<u64>(node->size) : 0; }

// A write error outranks a close error; a close error still means the file may not
// hold what was written.
int CloseAfter(platform::FileHandle file, int result) {
  const int closed = KFileSystemBase::CloseFile(file);
  return result != platform::kErrorSuccess ? result : closed;
}

// A contiguous node's start counts sectors of 2048 bytes on an optical volume and of
// 512 bytes on anything else, whatever sector size the volume's geometry states: the
// saver and the stream both read it so. The device-type query's result.
int ContiguousSectorBytes(IVolumeIO* volume, u32* sectorBytes, bool* optical) {
  // Both outputs are filled even when the query fails, so callers must test the result before they
  // use them.
  int deviceType = 0;
  const int typeResult = volume->GetDeviceType(&deviceType);
  *optical = deviceType == 4;
  *sectorBytes = *optical ? kOpticalSectorBytes : kOtherSectorBytes;
  return typeResult;
}

}  // namespace

// A null node gives 0, so the saver and the stream opener call this before they touch the node.
int KFileSystemBase::IsContiguous(const FileNode* node) {
  return node && (node->status & kNodeStatusContiguous) ? 1 : 0;
}

platform::FileHandle KFileSystemBase::CreateNewFile(const std::string& path, int* error) {
  return platform::CreateNewFile(path, error);
}

int KFileSystemBase::WriteAll(platform::FileHandle file, const void* buffer, u32 length,
                              u32* written) {
  return platform::WriteFile(file, buffer, length, written);
}

int KFileSystemBase::CloseFile(platform::FileHandle file) { return platform::CloseFile(file); }


int KFileSystemBase::SaveContiguousFile(IVolumeIO* volume, const FileNode* node,
                                        const std::string& path) {
  if (!volume || !IsContiguous(node)) return platform::kErrorInvalidParameter;
  u32 sectorBytes = 0;
  bool optical = false;
  const int typeResult = ContiguousSectorBytes(volume, &sectorBytes, &optical);
  if (typeResult != platform::kErrorSuccess) return typeResult;
  const u32 chunkSectors = optical ? kOpticalChunkSectors : kOtherChunkSectors;

  // The buffer comes before the file, so running out of memory leaves no empty file behind.
  std::unique_ptr<u8[]> chunk(new (std::nothrow) u8[u64{chunkSectors} * sectorBytes]);
  if (!chunk) return platform::kErrorNotEnoughMemory;
  int error = platform::kErrorSuccess;
  const platform::FileHandle file = CreateNewFile(path, &error);
  if (file == platform::kInvalidFileHandle) return error;

  const int result = CopySectorsToFile(volume, node->timeOrStart, NodeSize(node), sectorBytes,
                                       chunkSectors, chunk.get(), file);
  return CloseAfter(file, result);
}

int KFileSystemBase::CopySectorsToFile(IVolumeIO* volume, u64 startSector, u64 size,
                                       u32 sectorBytes, u32 chunkSectors, u8* chunk,
                                       platform::FileHandle file) {
  // Rounds up to whole sectors: 70000 bytes in sectors of 2048 are 34 full ones and 368 bytes, so
  // 35. Adding the remainder test avoids the overflow that size + sectorBytes - 1 could have.
  const u64 sectors = size / sectorBytes + (size % sectorBytes != 0);
  StartCopy(size);
  u64 total = 0;
  for (u64 first = 0; first < sectors; first += chunkSectors) {
    if (EndIfCanceled()) return platform::kErrorCancelled;
    const u32 count = static_cast<u32>(std::min<u64>(chunkSectors, sectors - first));
    const u64 chunkBytes = u64{count} * sectorBytes;
    const u64 offset = first * sectorBytes;
    // Whole sectors are read, but only the file's own bytes are written. For 70000 bytes in chunks
    // of 16 sectors of 2048, the last pass has first 32, count 3 and offset 65536, so it reads
    // 6144 bytes and writes 4464.
    const u32 length = static_cast<u32>(std::min<u64>(chunkBytes, size - offset));
    // The named object lasts to the end of the pass, so it is in place during the read below.
    KContentReadScope fileData({startSector + first, 0, length, offset});
    // One failed read blanks the whole chunk, 32768 bytes at most on an optical volume (16 x
    // 2048). Later data keeps its offset, and the previous chunk's bytes are not written again.
    if (volume->ReadSectors(startSector + first, chunk, count) != platform::kErrorSuccess) {
      std::memset(chunk, 0, chunkBytes);
    }
    const int result = WriteChunk(file, chunk, length, &total);
    if (result != platform::kErrorSuccess) return result;
  }
  return FinishCopy(size);
}

IFileStream* KFileSystemBase::OpenContiguousFile(const FileNode* node, IVolumeIO* volume) {
  if (!IsContiguous(node) || !volume) return nullptr;
  VolumeGeometry geometry{};
  // Only the success of this query counts; the sector size comes from the device type instead.
  if (volume->GetGeometry(&geometry) != platform::kErrorSuccess) return nullptr;
  u32 sectorBytes = 0;
  bool optical = false;
  if (ContiguousSectorBytes(volume, &sectorBytes, &optical) != platform::kErrorSuccess) return nullptr;
  std::unique_ptr<KExtentFileStream> stream(new (std::nothrow) KExtentFileStream(node, volume, sectorBytes));
  if (!stream) return nullptr;

  // One run in the model; a file longer than one run can count (2^32 - 1 sectors) is
  // given as consecutive runs of the same stretch of sectors.
  const u64 bytesPerSector = stream->GetBytesPerSector();
  const u64 size = NodeSize(node);
  u64 left = size / bytesPerSector + (size % bytesPerSector != 0);
  u64 start = node->timeOrStart;
  KExtentList runs;
  while (left > 0) {
    // For 5,000,000,000 sectors the first run takes 4,294,967,295 and the second the other
    // 705,032,705. An empty file adds no run.
    const u32 count = static_cast<u32>(std::min<u64>(left, UINT32_MAX));
    if (!runs.Add(start, count)) return nullptr;
    start += count;
    left -= count;
  }
  if (!stream->SetExtents(runs)) return nullptr;
  // Until here the unique_ptr deletes the stream on each failed return; now it passes to the
  // caller.
  return stream.release();
}

int KFileSystemBase::SaveStreamToFile(IFileStream* stream, u64 size, u32 chunkBytes,
                                      const std::string& path) {
  // With a chunk size of 0 each length would be 0 and the copy loop would never advance.
  if (!stream || chunkBytes == 0) return platform::kErrorInvalidParameter;
  std::unique_ptr<u8[]> chunk(new (std::nothrow) u8[chunkBytes]);
  if (!chunk) return platform::kErrorNotEnoughMemory;
  int error = platform::kErrorSuccess;
  const platform::FileHandle file = CreateNewFile(path, &error);
  if (file == platform::kInvalidFileHandle) return error;
  const int result = CopyStreamToFile(stream, size, chunk.get(), chunkBytes, file);
  return CloseAfter(file, result);
}

int KFileSystemBase::CopyStreamToFile(IFileStream* stream, u64 size, u8* chunk, u32 chunkBytes,
                                      platform::FileHandle file) {
  StartCopy(size);
  u64 written = 0;
  while (written < size) {
    if (EndIfCanceled()) return platform::kErrorCancelled;
    const u32 length = static_cast<u32>(std::min<u64>(chunkBytes, size - written));
    // Each chunk is read from its own offset, so a chunk the stream failed on cannot
    // shift the bytes of the chunks after it. What the stream could not give is zeros.
    u64 got = 0;
    // A failed seek skips the read. A count above length is refused too, because length - got
    // would wrap around in the memset below.
    if (stream->Seek(kSeekFromStart, static_cast<i64>(written), nullptr) != kStreamSuccess ||
        stream->Read(chunk, length, &got) == kStreamError || got > length) {
      got = 0;
    }
    // Clears the whole chunk after a failure and just the tail after a short read: with length
    // 4096 and got 1000, the last 3096 bytes.
    std::memset(chunk + got, 0, length - got);
    const int result = WriteChunk(file, chunk, length, &written);
    if (result != platform::kErrorSuccess) return result;
  }
  return FinishCopy(size);
}

void KFileSystemBase::StartCopy(u64 size) {
  SetPhase(kPhaseWriteFile);
  SetMaxValue(size);
  Start();
}

bool KFileSystemBase::EndIfCanceled() {
  if (!IsCanceled()) return false;
  Finish();
  return true;
}

// The bytes are counted before the result is tested, so a partly written chunk still shows in the
// progress. In the stream loop the same total is also the offset of the next read.
int KFileSystemBase::WriteChunk(platform::FileHandle file, const u8* chunk, u32 length, u64* total) {
  u32 written = 0;
  const int result = WriteAll(file, chunk, length, &written);
  *total += written;
  SetValue(*total);
  if (result != platform::kErrorSuccess) Finish();
  return result;
}

// A file of size 0 gets here without a single pass, so its progress is still started and finished.
int KFileSystemBase::FinishCopy(u64 size) {
  SetValue(size);
  Finish();
  return platform::kErrorSuccess;
}
