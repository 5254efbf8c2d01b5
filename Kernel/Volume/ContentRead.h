// What a read is for, said in this one place.
//
// A read of content holds a KContentReadScope: the Deep Scan's recognisers, and the
// data of a file written out or previewed. Every other read reads as the file systems'
// structure does: volume descriptors, path tables and directories; UDF descriptors,
// entries and identifiers; a FAT boot sector, tables and directories; and the Full
// Scan's sector pass, whose sieves look for all of these in every sector. Within a job
// (ReadJob.h) the optical volume gives a content read the sectors an earlier trim gave
// up untried as zeros without a command, so a damaged area inside a file costs its
// failed reads once, and every other sector as the same read with nothing remembered
// would; a structure read asks the drive for them as that read would, so a directory
// keeps every sector that read would get (CdVolume.h).
//
// A read of a file's data also says which bytes of it are the file's, so the job's
// window hears how much of the file itself came as zeros (BetweenReads.h): of its last
// sector only the file's part, and nothing of a sector of structure read on its behalf.
#pragma once

#include "Kernel/Base/Types.h"

enum class SectorRead { kStructure, kContent };

// Of the read that begins at firstSector (the volume's numbers), the bytes
// [skip, skip + length) of its buffer are the file's own, from fileOffset of the file on.
struct FileDataSpan {
  u64 firstSector;
  u64 skip;
  u64 length;
  u64 fileOffset;
};

// Scopes nest; while one lives, every read is a read of content.
class KContentReadScope {
 public:
  KContentReadScope();
  // A read of the file data file describes.
  explicit KContentReadScope(const FileDataSpan& file);
  ~KContentReadScope();
  KContentReadScope(const KContentReadScope&) = delete;
  KContentReadScope& operator=(const KContentReadScope&) = delete;

 private:
  int m_nPreviousDepth;
  const FileDataSpan* m_pPreviousFile;
  FileDataSpan m_File{};
};

namespace kernel {

SectorRead CurrentSectorRead();

// The file's own bytes among count sectors of sectorBytes each from firstSector, when
// the running read is of a file's data: where they lie in the file and how many there
// are. False when the read is not a file's or those sectors hold none of its bytes.
bool FileBytesAmong(u64 firstSector, u32 count, u32 sectorBytes, u64* fileOffset, u64* length);

}  // namespace kernel
