// One file or folder found by a reader: the record that a reader's node table holds,
// that the file trees point at and that the views and the save dialogs read.
//
// In memory the common fields come first in natural alignment, then the id, the
// parent id and the reader's own bytes. In a scan-result file the same record has
// the packed little-endian layout of FileNodeRecord.h; the two are converted field
// by field, never copied as memory.
#pragma once

#include "Kernel/Base/ByteOrder.h"
#include "Kernel/Base/Types.h"

class IFileSystem;

// Flag bits: a field is shown or used only when its bit is set.
constexpr u16 kNodeFlagNameValid = 0x01;
constexpr u16 kNodeFlagSizeValid = 0x02;
constexpr u16 kNodeFlagAttributesValid = 0x04;  // attributes and status
constexpr u16 kNodeFlagFatListed = 0x08;
constexpr u16 kNodeFlagTimeValid = 0x10;
constexpr u16 kNodeFlagMarksDrawn = 0x80;

// Flag values in use.
constexpr u16 kNodeFlagsSpecialFolder = 0x85;  // roots, "Lost Files", track folders
constexpr u16 kNodeFlagsFolder = 0x87;         // folders, Deep Scan hits, invented folders
constexpr u16 kNodeFlagsDiscEntry = 0x97;      // ISO9660, Joliet and UDF entries
constexpr u16 kNodeFlagsFatEntry = 0x9F;

// Attribute bits. The FAT reader stores an entry's attribute byte unchanged.
constexpr u16 kNodeAttrDirectory = 0x10;
constexpr u16 kNodeAttrEncrypted = 0x40;
constexpr u16 kNodeAttrCompressed = 0x800;
constexpr u16 kNodeAttrReaderRoot = 0x1000;
constexpr u16 kNodeAttrAudioFolder = 0x2000;
constexpr u16 kNodeAttrAudioTrack = 0x4000;

// Status bits.
constexpr u16 kNodeStatusExisting = 0x01;
constexpr u16 kNodeStatusDeleted = 0x02;
// The data is one run of sectors starting at timeOrStart and running for size bytes.
constexpr u16 kNodeStatusContiguous = 0x04;
constexpr u16 kNodeStatusLostFolder = 0x08;  // "Lost Files" or an invented folder
// Added by the disc object on a reader's root: which reader the tree came from.
constexpr u16 kNodeStatusSourceIso = 0x10;
constexpr u16 kNodeStatusSourceJoliet = 0x20;
constexpr u16 kNodeStatusSourceUdf = 0x40;
constexpr u16 kNodeStatusSourceFat = 0x80;
constexpr u16 kNodeStatusSourceDeepScan = 0x04;
// A node counts as lost when any of these is set.
constexpr u16 kNodeStatusLostMask = 0x0E;

// Ids every reader gives its first two nodes.
constexpr u32 kRootNodeId = 0;
constexpr u32 kLostFilesNodeId = 1;

struct FileNode {
  IFileSystem* owner;  // the reader that made the node
  char* name;          // NUL-terminated, in the table's name pool
  i64 size;            // bytes; folders carry 0
  // The modification time as 100 ns units since 1601 (flag kNodeFlagTimeValid), or
  // the absolute start sector of the data (status kNodeStatusContiguous).
  u64 timeOrStart;
  u16 flags;
  u16 typeIndex;  // Deep Scan: 0xFFFF on its root, a raw file type's index on type folders
  u16 attributes;
  u16 status;
  u32 id;        // 0 for the root
  u32 parentId;  // 0 the root, 1 "Lost Files"
  // The reader's own bytes follow the record (ReaderBytes), kept in little-endian
  // order exactly as they are stored in a scan-result file.

  u8* ReaderBytes() { return reinterpret_cast<u8*>(this) + sizeof(FileNode); }
  const u8* ReaderBytes() const { return reinterpret_cast<const u8*>(this) + sizeof(FileNode); }

  // The little-endian u32 at byte offset of the reader bytes; the caller keeps offset
  // within the table's reader bytes (extra bytes - 8).
  u32 GetReaderU32(int offset) const {
    return ReadLe32(ReaderBytes() + offset);
  }
  void SetReaderU32(int offset, u32 value) { WriteLe32(ReaderBytes() + offset, value); }

  bool IsDirectory() const { return (attributes & kNodeAttrDirectory) != 0; }
  bool IsContiguous() const { return (status & kNodeStatusContiguous) != 0; }
};

static_assert(sizeof(FileNode) % alignof(FileNode) == 0);
