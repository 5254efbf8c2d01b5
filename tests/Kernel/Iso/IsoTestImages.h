// Shared by the ISO reader's tests: the trees of files written for the images, the
// images made from them by real tools, and a look at what a walk found.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "Kernel/Iso/IsoDirectoryExtent.h"
#include "Kernel/Iso/IsoEntry.h"
#include "Kernel/support/TestImageVolume.h"

namespace isotest {

// path (relative, "/"-separated) -> contents of every file written.
using FileMap = std::map<std::string, std::vector<u8>>;

enum class TreeNames {
  kIsoLevel1,  // 8.3 upper-case names that ISO9660 keeps unchanged
  kLong,       // plus long and Unicode names for Joliet
};

// Writes the test tree under root: a small text file, a zero-length file, a file of
// 200000 bytes, a folder nested seven deep, a folder of 80 files whose directory takes
// more than one sector, and (kLong) long and Unicode names.
FileMap WriteTree(const std::filesystem::path& root, TreeNames names);

// Runs tests/fixtures/make-iso-image.sh; true when the tool succeeded.
bool MakeImage(const std::string& kind, const std::filesystem::path& source, const std::filesystem::path& image);
bool AppendRemovingSession(const std::filesystem::path& image, const std::string& folder);
bool HaveIsoTools();

class EntryCollector : public IIsoEntrySink {
 public:
  int AddEntry(const IsoEntry& entry) override {
    entries.push_back(entry);
    return 1;
  }
  std::vector<IsoEntry> entries;
};

// Files of a walk by their full paths, formed from the parent links. A parent that
// no directory entry names shows as "?<id>"; paths of the Full Scan start at "$RootN".
std::map<std::string, IsoEntry> FilesByPath(const std::vector<IsoEntry>& entries);

// Paths (with their contents read from the image at the entries' extents) below one
// prefix, with the prefix and its "/" taken off.
FileMap FilesBelow(const std::map<std::string, IsoEntry>& files, const std::string& prefix,
                   const std::filesystem::path& image);

std::vector<u8> ReadExtent(const std::filesystem::path& image, u32 extent, u32 length);
// An entry's bytes as the image holds them: its one extent, or its sections in order.
std::vector<u8> ReadEntryData(const std::filesystem::path& image, const IsoEntry& entry);

// "" when both maps hold the same paths with the same bytes; otherwise a short list of
// what is missing, extra or different, for a readable test failure.
std::string Differences(const FileMap& found, const FileMap& expected);

// The contents of a file map, sorted, to compare hierarchies whose names differ.
std::vector<std::vector<u8>> SortedContents(const FileMap& files);

// A Full Scan over a whole volume with the sieve and the rebuilder alone; the sieve
// sees unreadable sectors as zeros.
std::vector<IsoEntry> FullScanEntries(testsupport::TestImageVolume& volume, u32 maxYearsSince1900,
                                      std::vector<IsoDirectoryExtent>* hitsOut = nullptr);

// An image laid out by hand, for structures no tool writes: zeroed sectors, a
// primary descriptor, a terminator and directory records dated 2024-05-06.
class HandImage {
 public:
  explicit HandImage(u32 sectors) : bytes(static_cast<size_t>(sectors) * 2048, 0) {}
  void PrimaryDescriptor(u32 sector, u32 pathTableSize, u32 pathTableLocation, const char* label);
  // A Joliet supplementary descriptor (UCS-2 level 3, "%/E").
  void JolietDescriptor(u32 sector, u32 pathTableSize, u32 pathTableLocation);
  void Terminator(u32 sector);
  // The root directory's record of the descriptor at sector.
  void DescriptorRoot(u32 sector, u32 extent, u32 size);
  void Put(u32 sector, u32 offset, const std::vector<u8>& data);
  // Appends a directory record at *offset of sector and moves *offset past it; flags
  // are the record's file flags besides the directory bit.
  void Record(u32 sector, u32* offset, u32 extent, u32 size, bool directory, const std::string& id, u8 flags = 0);

  std::vector<u8> bytes;
};

// Writes a both-endian 32-bit field of ISO9660 at p (8 bytes).
void PutBoth32(u8* p, u32 value);

// Overwrites count sectors of the image from sector with a byte value.
void DamageSectors(const std::filesystem::path& image, u64 sector, u32 count, u8 value);

}  // namespace isotest
