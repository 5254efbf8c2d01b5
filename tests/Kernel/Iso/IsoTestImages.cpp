/*
 * Makes the images that the ISO reader's tests walk, and turns what a walk found into maps of path
 * to bytes that can be compared with what was written. For a tool-made image a tree is written to
 * disk and its contents returned, a script builds the image, and the entries collected are
 * resolved to paths and read straight from the image file. A hand-made image is filled in memory
 * instead, descriptor by descriptor and record by record. A Full Scan runs the sieve over the
 * whole volume first and then hands all hits to the rebuilder together.
 */
#include "Kernel/Iso/IsoTestImages.h"

#include <algorithm>
#include <cstring>
#include <cstdio>
#include <fstream>

#include "Kernel/Base/ByteOrder.h"
#include "Kernel/Iso/IsoConstants.h"
#include "Kernel/Iso/IsoDirectorySieve.h"
#include "Kernel/Iso/IsoHierarchyRebuilder.h"
#include "support/TestSupport.h"

namespace isotest {

namespace fs = std::filesystem;
using testsupport::PatternBytes;

namespace {

std::vector<u8> Text(const std::string& text) { return std::vector<u8>(text.begin(), text.end()); }

// Single quotes keep the shell from splitting paths with spaces; the path itself must hold no
// single quote.
std::string Quote(const fs::path& path) { return "'" + path.string() + "'"; }

}  // namespace

FileMap WriteTree(const fs::path& root, TreeNames names) {
  FileMap files;
  files["README.TXT"] = Text("A small text file.\n");
  files["EMPTY.BIN"] = {};
  files["BIG.DAT"] = PatternBytes(200000, 1);
  files["DOCS/NOTE.TXT"] = Text("notes\n");
  files["DEEP/A/B/C/D/E/LEAF.TXT"] = PatternBytes(3000, 2);
  // Sizes run from 100 to 179 bytes, so no two of these files are equal. A directory record for an
  // 8-character name takes at least 42 bytes, and 80 of them make 3360, more than one 2048-byte
  // sector.
  for (int i = 0; i < 80; ++i) {
    char name[32];
    std::snprintf(name, sizeof(name), "MANY/F%03d.DAT", i);
    files[name] = PatternBytes(100 + i, 100 + i);
  }
  if (names == TreeNames::kLong) {
    // The literal is broken before "c" and "d" because both are hex digits, which the \x escape in
    // front would otherwise swallow.
    files["\xC3\x9Cn\xC3\xAF" "c\xC3\xB8" "d\xC3\xA9 \xE4\xB8\xAD\xE6\x96\x87 long name.txt"] = Text("unicode\n");
    files["a very long file name with spaces that is well over sixty-four characters.dat"] = PatternBytes(5000, 3);
    files["Ordner mit \xC3\x9Cmlaut/Datei.txt"] = Text("Datei\n");
  }
  for (const auto& [path, bytes] : files) {
    const fs::path target = root / path;
    // Makes root too, and is no error when the folder is already there, as for the 80 files of one
    // folder.
    fs::create_directories(target.parent_path());
    testsupport::WriteWholeFile(target, bytes);
  }
  return files;
}

bool HaveIsoTools() { return testsupport::HaveTools({"genisoimage", "xorriso"}); }

bool MakeImage(const std::string& kind, const fs::path& source, const fs::path& image) {
  const std::string command = Quote(testsupport::FixturePath("make-iso-image.sh")) + " " + kind + " " +
                              Quote(source) + " " + Quote(image);
  return testsupport::RunCommand(command) == 0;
}

bool AppendRemovingSession(const fs::path& image, const std::string& folder) {
  const std::string command =
      Quote(testsupport::FixturePath("make-iso-image.sh")) + " remove " + Quote(image) + " '" + folder + "'";
  return testsupport::RunCommand(command) == 0;
}

// Works in two passes, so a file may come before its folder in entries. The first pass keeps
// pointers into entries and, when two folders share an id, the first one.
std::map<std::string, IsoEntry> FilesByPath(const std::vector<IsoEntry>& entries) {
  std::map<u32, const IsoEntry*> directories;
  for (const auto& e : entries) {
    // As the folder-tree builder does: a folder that is its own parent holds nothing.
    if (e.isDirectory && e.id != e.parentId) directories.emplace(e.id, &e);
  }
  std::map<std::string, IsoEntry> files;
  for (const auto& e : entries) {
    if (e.isDirectory) continue;
    std::string path = e.name;
    u32 parent = e.parentId;
    // Parent 0 is the root and adds no name. The limit of 64 steps ends the walk when folders name
    // each other as parents and 0 is never reached.
    for (int depth = 0; parent != 0 && depth < 64; ++depth) {
      auto it = directories.find(parent);
      if (it == directories.end()) {
        // A file X whose parent 7 is unknown becomes "?7/X", so it still shows up in a comparison.
        path = "?" + std::to_string(parent) + "/" + path;
        break;
      }
      path = it->second->name + "/" + path;
      parent = it->second->parentId;
    }
    // When two files form the same path, the first one stays.
    files.emplace(path, e);
  }
  return files;
}

// Returns fewer than length bytes when the image ends early, and none when it cannot be opened, so
// a bad extent shows as a difference in contents.
std::vector<u8> ReadExtent(const fs::path& image, u32 extent, u32 length) {
  std::ifstream in(image, std::ios::binary);
  in.seekg(static_cast<std::streamoff>(extent) * iso::kSectorSize);
  std::vector<u8> bytes(length);
  in.read(reinterpret_cast<char*>(bytes.data()), length);
  bytes.resize(static_cast<size_t>(in.gcount()));
  return bytes;
}

std::vector<u8> ReadEntryData(const fs::path& image, const IsoEntry& entry) {
  // An entry without sections is described by extent and dataLength; with sections, those two are
  // not looked at.
  if (entry.sections.empty()) return ReadExtent(image, entry.extent, entry.dataLength);
  std::vector<u8> bytes;
  for (const IsoFileSection& section : entry.sections) {
    const std::vector<u8> part = ReadExtent(image, section.extent, section.length);
    bytes.insert(bytes.end(), part.begin(), part.end());
  }
  return bytes;
}

FileMap FilesBelow(const std::map<std::string, IsoEntry>& files, const std::string& prefix, const fs::path& image) {
  FileMap out;
  // The "/" belongs to the match: prefix "DOCS" takes "DOCS/NOTE.TXT" but not "DOCS2/NOTE.TXT". An
  // empty prefix takes every file.
  const std::string head = prefix.empty() ? "" : prefix + "/";
  for (const auto& [path, entry] : files) {
    if (path.compare(0, head.size(), head) != 0) continue;
    out[path.substr(head.size())] = ReadEntryData(image, entry);
  }
  return out;
}

std::string Differences(const FileMap& found, const FileMap& expected) {
  std::string out;
  for (const auto& [path, bytes] : expected) {
    auto it = found.find(path);
    if (it == found.end()) out += "missing: " + path + "\n";
    else if (it->second != bytes)
      out += "different: " + path + " (" + std::to_string(it->second.size()) + " bytes, expected " +
             std::to_string(bytes.size()) + ")\n";
  }
  // The loop above sees expected paths alone, so extra files need a pass of their own.
  for (const auto& [path, bytes] : found) {
    if (!expected.count(path)) out += "extra: " + path + "\n";
  }
  return out;
}

// Equal contents are kept as often as they occur, so a lost duplicate still makes two lists
// differ.
std::vector<std::vector<u8>> SortedContents(const FileMap& files) {
  std::vector<std::vector<u8>> contents;
  for (const auto& [path, bytes] : files) contents.push_back(bytes);
  std::sort(contents.begin(), contents.end());
  return contents;
}

std::vector<IsoEntry> FullScanEntries(testsupport::TestImageVolume& volume, u32 maxYearsSince1900,
                                      std::vector<IsoDirectoryExtent>* hitsOut) {
  std::vector<IsoDirectoryExtent> hits;
  std::vector<u8> chunk(16 * iso::kSectorSize);
  for (u64 first = 0; first < volume.SectorCount(); first += 16) {
    // The last chunk may be short: a volume of 100 sectors is read as six chunks of 16 and one of
    // 4.
    const u32 count = static_cast<u32>(std::min<u64>(16, volume.SectorCount() - first));
    // As the drive's volume does, a chunk that fails is read again sector by sector,
    // and a sector that fails reads as zeros.
    if (volume.ReadSectors(first, chunk.data(), count) != 0) {
      for (u32 i = 0; i < count; ++i) {
        u8* at = chunk.data() + i * iso::kSectorSize;
        if (volume.ReadSectors(first + i, at, 1) != 0) std::memset(at, 0, iso::kSectorSize);
      }
    }
    for (u32 i = 0; i < count; ++i) {
      u32 size = 0;
      std::span<const u8> sector(chunk.data() + i * iso::kSectorSize, iso::kSectorSize);
      // The sieve gets one sector at a time with its number on the volume, not in the chunk. Hits
      // are therefore in ascending sector order.
      if (IsoIsDirectoryStart(sector, first + i, maxYearsSince1900, &size))
        hits.push_back({static_cast<u32>(first + i), size});
    }
  }
  EntryCollector collector;
  KIsoHierarchyRebuilder rebuilder(&volume, volume.SectorCount(), &collector);
  rebuilder.Rebuild(hits);
  if (hitsOut) *hitsOut = hits;
  return collector.entries;
}

void PutBoth32(u8* p, u32 value) {
  // The value 20 gives 14 00 00 00 00 00 00 14.
  WriteLe32(p, value);
  WriteBe32(p + 4, value);
}

// Fills in the fields set below and leaves the rest of the sector as it is. The root directory's
// record is written separately by DescriptorRoot, in either order.
void HandImage::PrimaryDescriptor(u32 sector, u32 pathTableSize, u32 pathTableLocation, const char* label) {
  u8* pvd = &bytes[static_cast<size_t>(sector) * 2048];
  pvd[0] = 1;
  std::memcpy(pvd + 1, "CD001", 5);
  pvd[6] = 1;
  std::memset(pvd + 40, ' ', 32);
  // The label field is 32 bytes, padded with the spaces set above; a longer label is cut and no
  // terminating zero is written.
  std::memcpy(pvd + 40, label, std::min<size_t>(std::strlen(label), 32));
  PutBoth32(pvd + 132, pathTableSize);
  // This location is stored in little-endian order alone, unlike the size before it.
  for (int i = 0; i < 4; ++i) pvd[140 + i] = static_cast<u8>(pathTableLocation >> (8 * i));
}

void HandImage::JolietDescriptor(u32 sector, u32 pathTableSize, u32 pathTableLocation) {
  u8* svd = &bytes[static_cast<size_t>(sector) * 2048];
  svd[0] = 2;
  std::memcpy(svd + 1, "CD001", 5);
  svd[6] = 1;
  // The label in UCS-2: "J" and spaces.
  for (int i = 0; i < 16; ++i) {
    // UCS-2 here is big-endian, high byte first; 16 characters fill the 32-byte label field.
    svd[40 + 2 * i] = 0;
    svd[41 + 2 * i] = i == 0 ? 'J' : ' ';
  }
  std::memcpy(svd + 88, "%/E", 3);
  PutBoth32(svd + 132, pathTableSize);
  for (int i = 0; i < 4; ++i) svd[140 + i] = static_cast<u8>(pathTableLocation >> (8 * i));
}

void HandImage::Terminator(u32 sector) {
  u8* end = &bytes[static_cast<size_t>(sector) * 2048];
  end[0] = 255;
  std::memcpy(end + 1, "CD001", 5);
}

void HandImage::DescriptorRoot(u32 sector, u32 extent, u32 size) {
  // The root record sits at byte 156 of the descriptor. Its name is a single zero byte, so the
  // record is 33 + 1 = 34 bytes long with no padding.
  u32 offset = 156;
  Record(sector, &offset, extent, size, true, std::string(1, '\0'));
}

// Data may run on into following sectors but must end within the image, as nothing checks the
// bounds.
void HandImage::Put(u32 sector, u32 offset, const std::vector<u8>& data) {
  std::memcpy(&bytes[static_cast<size_t>(sector) * 2048 + offset], data.data(), data.size());
}

void HandImage::Record(u32 sector, u32* offset, u32 extent, u32 size, bool directory, const std::string& id,
                       u8 flags) {
  // Records have even lengths, so a name of even length gets a padding byte: 8 characters give 33
  // + 8 + 1 = 42, 7 give 40. The length is stored in one byte, which limits a name to 221
  // characters.
  const u32 length = 33 + static_cast<u32>(id.size()) + ((id.size() & 1) == 0 ? 1 : 0);
  u8* p = &bytes[static_cast<size_t>(sector) * 2048 + *offset];
  p[0] = static_cast<u8>(length);
  PutBoth32(p + 2, extent);
  PutBoth32(p + 10, size);
  // The year counts from 1900, so 124 is 2024; then month, day, hour, minute, second and the
  // offset from GMT.
  const u8 date[7] = {124, 5, 6, 7, 8, 9, 0};
  std::memcpy(p + 18, date, 7);
  p[25] = static_cast<u8>((directory ? 2 : 0) | flags);
  p[32] = static_cast<u8>(id.size());
  std::memcpy(p + 33, id.data(), id.size());
  *offset += length;
}

void DamageSectors(const fs::path& image, u64 sector, u32 count, u8 value) {
  // Opening for reading as well as writing keeps the existing contents; for writing alone it would
  // empty the image.
  std::fstream io(image, std::ios::binary | std::ios::in | std::ios::out);
  io.seekp(static_cast<std::streamoff>(sector * iso::kSectorSize));
  std::vector<char> bytes(static_cast<size_t>(count) * iso::kSectorSize, static_cast<char>(value));
  io.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace isotest
