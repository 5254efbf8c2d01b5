// A 32-byte FAT directory entry read from a byte span, and the plausibility tests
// that decide whether bytes found on a medium are a directory entry at all.
#pragma once

#include <string>

#include "Kernel/Base/Types.h"
#include "Kernel/Fat/FatBytes.h"
#include "Kernel/Fat/FatConstants.h"

namespace fat {

// A view of 32 bytes; the caller keeps them alive and in range.
class FatDirEntry {
 public:
  explicit FatDirEntry(const u8* bytes) : p_(bytes) {}

  const u8* Bytes() const { return p_; }
  u8 FirstByte() const { return p_[kEntryName]; }
  u8 Attributes() const { return p_[kEntryAttributes]; }
  bool IsLongNamePart() const { return Attributes() == kAttrLongNamePart; }
  bool IsDeleted() const { return FirstByte() == kDeletedMark; }
  bool IsDirectory() const { return (Attributes() & kAttrDirectory) != 0; }
  u16 CreationTime() const { return ReadLe16(p_ + kEntryCreationTime); }
  u16 CreationDate() const { return ReadLe16(p_ + kEntryCreationDate); }
  u16 WriteTime() const { return ReadLe16(p_ + kEntryWriteTime); }
  u16 WriteDate() const { return ReadLe16(p_ + kEntryWriteDate); }
  u16 ClusterLow() const { return ReadLe16(p_ + kEntryClusterLow); }
  u16 ClusterHigh() const { return ReadLe16(p_ + kEntryClusterHigh); }
  u32 FirstCluster() const { return u32{ClusterHigh()} << 16 | ClusterLow(); }
  u32 Size() const { return ReadLe32(p_ + kEntrySize); }

 private:
  const u8* p_;
};

// What an entry is measured against: the reader's geometry (all 0 during the sector
// pass of a Full Scan) and the volume.
struct DirEntryLimits {
  u32 fatEntryCount = 0;  // 0: first clusters are bounded by the volume instead
  u64 volumeSectors = 0;
  u64 dataStart = 0;
  u64 endSector = 0;  // equal to dataStart: no size test
  u32 bytesPerSector = 0;
};

// The 11 name bytes: none below 0x1A, none of " * / : < > ? \ | or 0xFF, and no
// non-space after a space within the 8-byte name.
bool IsValidShortName(const FatDirEntry& entry);
// A converted long name: not empty, none of " ? * | \ / : < >, and neither "." nor
// ".." (names that would lead out of the folder they are saved to).
bool IsValidLongName(const char* name);
// Long-name parts pass; otherwise plausible creation and write stamps and no
// reserved attribute. Years and seconds are not tested.
bool IsValidDirEntryTime(const FatDirEntry& entry);
// Long-name parts: low cluster 0 and a deleted mark or a sequence number of 1 to 22.
// Other entries: first cluster in range, no data below cluster 2, a valid short name,
// no reserved attribute; except for volume labels, a size that fits the file system
// and a time stamp; and never 32 equal bytes.
bool IsValidDirEntry(const FatDirEntry& entry, const DirEntryLimits& limits);

// The 8.3 name: name bytes up to the first space, and '.' with the extension bytes up
// to the first space when there is an extension; a leading 0xE5 becomes '_'.
std::string ShortEntryName(const FatDirEntry& entry);

// True for the "." and ".." pair that opens every directory but the root.
bool HasDotEntries(const u8* firstTwoEntries);

// True for a directory's first sector that may still be taken: one that opens with
// the "." pair, or one of zeros, as a sector the drive cannot read comes back (the
// readable rest of the directory is then listed without it).
bool OpensDirectoryOrIsLost(const u8* firstSector, u32 sectorBytes);

}  // namespace fat
