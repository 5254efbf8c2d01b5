// Which runs of long-name parts name the short entry after them, over hand-built
// directory entries: only a whole run, its part marked last stored first, its
// sequence numbers counting down to 1, every part carrying the checksum of the short
// entry's name. Anything else leaves the file its 8.3 name. The damaged-folder test
// shows the same over real media for the run cut by a lost sector.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Kernel/Fat/FatConstants.h"
#include "Kernel/Fat/FatEntryLister.h"
#include "Kernel/Fat/FatTestSupport.h"
#include "Kernel/FileNode/FileNode.h"
#include "Kernel/FileNode/FileNodeTable.h"

using namespace fat;
using namespace fattest;

namespace {

// The name the last entry of entries is listed under.
std::string NameListed(const std::vector<Bytes>& entries) {
  KFileNodeTable nodes(kNodeExtraBytes);
  FatLongNameState longName;
  char nameBuffer[kNameBufferBytes] = {};
  DirEntryLimits limits;
  limits.fatEntryCount = 1000;
  limits.volumeSectors = 10000;
  limits.bytesPerSector = 2048;
  FatEntryLister lister(&nodes, &longName, nameBuffer, nullptr, limits);
  const Bytes bytes = Join(entries);
  EXPECT_TRUE(lister.ReadEntries(bytes.data(), static_cast<u32>(entries.size()), 0, nullptr, nullptr));
  return nodes.GetCount() > 0 ? nodes.GetAt(nodes.GetCount() - 1)->name : "(nothing listed)";
}

std::vector<Bytes> Cat(std::initializer_list<std::vector<Bytes>> groups) {
  std::vector<Bytes> all;
  for (const auto& g : groups) all.insert(all.end(), g.begin(), g.end());
  return all;
}

TEST(FatLongNameRuns, OnlyAWholeRunNamesItsShortEntry) {
  const std::u16string name = u"A long name that takes three parts.txt";
  const Bytes file = ShortEntry("ALONGN~1TXT", 0x20, 10, 100);
  Bytes deletedFile = file;
  deletedFile[0] = 0xE5;
  const Bytes other = ShortEntry("OTHER   TXT", 0x20, 11, 100);
  const u8 checksum = ShortNameChecksum(file);
  // Stored last part first: [0] is marked 0x43, [1] numbered 2, [2] numbered 1.
  const std::vector<Bytes> parts = LongNameParts(name, false, checksum);
  const std::vector<Bytes> deleted = LongNameParts(name, true, checksum);
  const Bytes otherDeletedPart = LongNameParts(u"Older name", true, ShortNameChecksum(other))[0];
  const Bytes lostEntry(32, 0);
  ASSERT_EQ(parts.size(), 3u);

  const struct {
    const char* what;
    std::vector<Bytes> entries;
    const char* name;
  } cases[] = {
      {"whole run", Cat({parts, {file}}), "A long name that takes three parts.txt"},
      {"part marked last missing", {parts[1], parts[2], file}, "ALONGN~1.TXT"},
      {"orphan parts at a sector's start", {lostEntry, parts[2], file}, "ALONGN~1.TXT"},
      {"a gap in the count", {parts[0], parts[2], file}, "ALONGN~1.TXT"},
      {"parts out of order", {parts[0], parts[2], parts[1], file}, "ALONGN~1.TXT"},
      {"parts of another short entry", Cat({parts, {other}}), "OTHER.TXT"},
      {"a part with another checksum", {parts[0], LongNameParts(name, false, checksum ^ 1)[1], parts[2], file},
       "ALONGN~1.TXT"},
      {"orphan parts before a whole run", Cat({{parts[1], parts[2]}, parts, {file}}),
       "A long name that takes three parts.txt"},
      // Deleting marks every part and the short entry alike.
      {"deleted whole run", Cat({deleted, {deletedFile}}), "A long name that takes three parts.txt"},
      {"deleted parts of two names", {otherDeletedPart, deleted[1], deleted[2], deletedFile}, "_LONGN~1.TXT"},
      {"deleted parts before a live short entry of another name", Cat({deleted, {other}}), "OTHER.TXT"},
      {"deleted parts before their live short entry", Cat({deleted, {file}}),
       "A long name that takes three parts.txt"},
      // A short entry alone deleted, as some systems delete: the parts still count down.
      {"live run before its deleted short entry", Cat({parts, {deletedFile}}),
       "A long name that takes three parts.txt"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NameListed(c.entries), c.name) << c.what;
  }
}

}  // namespace
