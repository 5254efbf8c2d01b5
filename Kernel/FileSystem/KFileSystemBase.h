// What every file-system reader shares: its progress client (the reader's progress
// goes to whatever sink its caller gives it) and the helpers that create, write and
// close a destination file, write out a found file whose data is one run of sectors
// or comes from a read stream, and open such a file as a stream.
//
// Writing stops at the first failed write and reports it: a file that did not reach
// the disk whole is never answered with 0.
#pragma once

#include <string>

#include "Kernel/Base/Types.h"
#include "Kernel/Progress/Progress.h"
#include "platform/Files.h"

struct FileNode;
class IFileStream;
class IVolumeIO;

class KFileSystemBase : public KProgressClient {
 public:
  // Chunks of the contiguous writer: 16 sectors of 2048 bytes on an optical volume,
  // 126 sectors of 512 bytes on anything else.
  static constexpr u32 kOpticalChunkSectors = 16;
  static constexpr u32 kOtherChunkSectors = 126;

  // Nonzero when the node's data is one run of sectors from the start sector held
  // in its time-or-start field.
  static int IsContiguous(const FileNode* node);

  // A new file for reading and writing; never replaces anything (error 80 when the
  // name exists). error is 0 on success, else the Win32 number.
  static platform::FileHandle CreateNewFile(const std::string& path, int* error);
  // 0, or the Win32 number of the failure (1627 when the system gives none).
  static int WriteAll(platform::FileHandle file, const void* buffer, u32 length, u32* written);
  // Closes the file unless it is the invalid handle; 0 or the Win32 number.
  static int CloseFile(platform::FileHandle file);

  // Writes the node's contiguous data from volume to a new file at path.
  // 0; 87 without a volume or for a node without contiguous data; the device-type
  // query's error; 8 without memory; the creation's error (80 when path exists);
  // 1223 when the progress sink cancels (the partial file stays); or the error of
  // the first failed write or of the close. Unreadable sectors are written as zeros.
  int SaveContiguousFile(IVolumeIO* volume, const FileNode* node, const std::string& path);

  // A stream over the node's contiguous data, or null for a node without it, without
  // a volume, or when the volume gives no geometry or device type. It reads sectors
  // of the size the saver writes them in. The caller owns the stream.
  IFileStream* OpenContiguousFile(const FileNode* node, IVolumeIO* volume);

  // Writes size bytes of stream, from its start, to a new file at path in chunks of
  // chunkBytes; bytes the stream cannot give are written as zeros. Results as
  // SaveContiguousFile (8 without a chunk buffer, the creation's error, 1223, the
  // first write error). The stream stays the caller's.
  int SaveStreamToFile(IFileStream* stream, u64 size, u32 chunkBytes, const std::string& path);

 protected:
  // The writing loops behind the two savers, over a file the caller opened and
  // closes. They report progress (phase 3, maximum size) and check cancel before
  // each chunk. 0, 1223 or the first write error.
  int CopySectorsToFile(IVolumeIO* volume, u64 startSector, u64 size, u32 sectorBytes,
                        u32 chunkSectors, u8* chunk, platform::FileHandle file);
  int CopyStreamToFile(IFileStream* stream, u64 size, u8* chunk, u32 chunkBytes,
                       platform::FileHandle file);

 private:
  // The steps both loops share. StartCopy begins the progress of size bytes;
  // EndIfCanceled finishes it when the sink cancels (true); WriteChunk writes length
  // bytes, adds what was written to *total and shows it, finishing the progress on a
  // failed write (its result is returned); FinishCopy shows size and finishes: 0.
  void StartCopy(u64 size);
  bool EndIfCanceled();
  int WriteChunk(platform::FileHandle file, const u8* chunk, u32 length, u64* total);
  int FinishCopy(u64 size);
};
