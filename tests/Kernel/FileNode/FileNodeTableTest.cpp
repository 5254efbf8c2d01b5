/*
 * Tests the node table in memory and in its saved form: a 4-byte count, then for each node a
 * 4-byte name length, the name bytes and a record of 32 bytes plus the table's extra bytes. Most
 * tests fill a table through AddNode and FillNode, save it with SaveTable and load the bytes into
 * a second table. Others cut or alter the bytes to see where Load stops and which nodes it keeps.
 * Owner and name are pointers, so their slots are saved as zeros and the loading table supplies
 * its own.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "Kernel/FileNode/FileNodeTable.h"
#include "support/MemoryDataStream.h"

namespace {

using testsupport::MemoryDataStream;

// Gives addresses that serve only to tell owners apart; no object lies behind them, so they must
// not be called through. The static array makes equal n give equal pointers, for n from 0 to 3.
IFileSystem* FakeOwner(int n) {
  static int owners[4];
  return reinterpret_cast<IFileSystem*>(&owners[n]);
}

FileNode* AddNode(KFileNodeTable* table, const std::string& name) {
  FileNode* node = table->AllocNode(static_cast<int>(name.size()));
  // The copy includes the terminating NUL, so it counts on AllocNode reserving one byte more than
  // the length it is given. A refused node comes back as null.
  if (node) std::memcpy(node->name, name.c_str(), name.size() + 1);
  return node;
}

// Gives fields values that vary with the seed and, in the wide ones, from byte to byte, so a
// swapped field, a wrong byte order or a neighbour's record shows up in the comparison.
void FillNode(FileNode* node, u32 seed, int readerBytes) {
  node->flags = static_cast<u16>(0x97 + seed);
  node->size = static_cast<i64>(0x1122334455667788ull + seed);
  node->timeOrStart = 0x0102030405060708ull * (seed + 1);
  node->typeIndex = static_cast<u16>(0xFFFF - seed);
  node->attributes = static_cast<u16>(0x10 + seed);
  node->status = static_cast<u16>(seed & 0x0F);
  node->id = 1000 + seed;
  node->parentId = 500 + seed;
  for (int i = 0; i < readerBytes; ++i) node->ReaderBytes()[i] = static_cast<u8>(seed * 7 + i);
}

// Leaves out owner, which a loaded table sets to its own, and compares names by content, since
// each table keeps its own copy.
void ExpectSameRecord(const FileNode& a, const FileNode& b, int readerBytes) {
  EXPECT_STREQ(a.name, b.name);
  EXPECT_EQ(a.flags, b.flags);
  EXPECT_EQ(a.size, b.size);
  EXPECT_EQ(a.timeOrStart, b.timeOrStart);
  EXPECT_EQ(a.typeIndex, b.typeIndex);
  EXPECT_EQ(a.attributes, b.attributes);
  EXPECT_EQ(a.status, b.status);
  EXPECT_EQ(a.id, b.id);
  EXPECT_EQ(a.parentId, b.parentId);
  EXPECT_EQ(0, std::memcmp(a.ReaderBytes(), b.ReaderBytes(), static_cast<size_t>(readerBytes)));
}

std::vector<u8> SaveTable(KFileNodeTable* table) {
  MemoryDataStream out;
  // The check does not stop the test, so after a failed save the caller still gets the bytes
  // written so far.
  EXPECT_EQ(table->Save(&out), 1);
  return out.Bytes();
}

void PutI32(std::vector<u8>* bytes, i32 value) {
  // The cast to unsigned makes the shifts well defined for negative values: -1 becomes four bytes
  // of 0xFF.
  for (int i = 0; i < 4; ++i) bytes->push_back(static_cast<u8>(static_cast<u32>(value) >> (8 * i)));
}

TEST(FileNodeTable, AllocNodeClearsTheNodeAndSetsNameAndOwner) {
  KFileNodeTable table(16);
  table.SetOwner(FakeOwner(1));
  FileNode* node = table.AllocNode(5);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->owner, FakeOwner(1));
  ASSERT_NE(node->name, nullptr);
  EXPECT_EQ(node->size, 0);
  EXPECT_EQ(node->id, 0u);
  for (int i = 0; i < table.GetReaderByteCount(); ++i) EXPECT_EQ(node->ReaderBytes()[i], 0);
  EXPECT_EQ(table.GetAt(0), node);
  EXPECT_EQ(table.GetAt(1), nullptr);
  EXPECT_EQ(table.GetAt(-1), nullptr);
  EXPECT_EQ(table.AllocNode(-1), nullptr);
  // The argument leaves out the NUL, so a name of kNamesPerBlock bytes would need one more than a
  // block holds. INT_MAX also checks that adding the NUL does not overflow.
  EXPECT_EQ(table.AllocNode(KFileNodeTable::kNamesPerBlock), nullptr);
  EXPECT_EQ(table.AllocNode(INT_MAX), nullptr);
  // None of the refused calls may leave a node behind.
  EXPECT_EQ(table.GetCount(), 1);
}

// The record layout of a scan-result file, built byte by byte: pointer slots are 0.
TEST(FileNodeTable, SavesThePackedLittleEndianRecord) {
  KFileNodeTable table(12);
  table.SetOwner(FakeOwner(0));
  FileNode* node = AddNode(&table, "ab");
  node->flags = 0x97;
  node->size = 0x0000000100000203;
  node->timeOrStart = 0x1122334455667788;
  node->typeIndex = 0xFFFF;
  node->attributes = 0x0010;
  node->status = 0x0001;
  node->id = 0x01020304;
  node->parentId = 7;
  node->SetReaderU32(0, 0xFFFFFFFF);

  // 54 bytes in all: 4 for the count, 4 + 2 for the name and a record of 44, which is 32 plus the
  // 12 extra bytes asked for. Those 12 hold the two ids and one u32 of the reader.
  const std::vector<u8> expected = {
      1, 0, 0, 0,                                      // node count
      2, 0, 0, 0, 'a', 'b',                            // name length and name, no NUL
      0, 0, 0, 0,                                      // owner slot
      0x97, 0x00,                                      // flags
      0, 0, 0, 0,                                      // name slot
      0x03, 0x02, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00,  // size
      0x88, 0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 0x11,  // time or start
      0xFF, 0xFF, 0x10, 0x00, 0x01, 0x00,              // type index, attributes, status
      0x04, 0x03, 0x02, 0x01, 7, 0, 0, 0,              // id, parent id
      0xFF, 0xFF, 0xFF, 0xFF,                          // the reader's u32
  };
  EXPECT_EQ(SaveTable(&table), expected);
}

struct RoundTripCase {
  u32 extraBytes;
  std::vector<std::string> names;
};

TEST(FileNodeTable, RoundTripsRecordsAndNames) {
  // 519 bytes is the longest name that a saved table can carry; Load refuses 520.
  const std::string longName(519, 'x');
  // Covers an empty table, empty names, the longest name and one with multi-byte characters, whose
  // length counts bytes. With 8 extra bytes the ids take them all and the reader has none.
  const std::vector<RoundTripCase> cases = {
      {8, {}},
      {8, {"", "a", longName}},
      {12, {"", "a", longName}},
      {16, {"Ünïcødé name.txt", "a", ""}},
  };
  for (const RoundTripCase& c : cases) {
    SCOPED_TRACE(c.extraBytes);
    KFileNodeTable saved(c.extraBytes);
    saved.SetOwner(FakeOwner(1));
    for (size_t i = 0; i < c.names.size(); ++i) {
      FillNode(AddNode(&saved, c.names[i]), static_cast<u32>(i), saved.GetReaderByteCount());
    }
    MemoryDataStream stream(SaveTable(&saved));
    size_t nameBytes = 0;
    for (const std::string& name : c.names) nameBytes += name.size();
    // For 12 extra bytes and names of 0, 1 and 519 bytes this is 4 + 3 * 48 + 520 = 668.
    EXPECT_EQ(stream.Bytes().size(), 4 + c.names.size() * (4 + 32 + c.extraBytes) + nameBytes);

    KFileNodeTable loaded(c.extraBytes);
    loaded.SetOwner(FakeOwner(2));
    // Load must drop what the table held before; the count check below would show a leftover node.
    AddNode(&loaded, "left over from before");
    ASSERT_EQ(loaded.Load(&stream), 1);
    ASSERT_EQ(loaded.GetCount(), saved.GetCount());
    for (int i = 0; i < saved.GetCount(); ++i) {
      ExpectSameRecord(*saved.GetAt(i), *loaded.GetAt(i), saved.GetReaderByteCount());
      EXPECT_EQ(loaded.GetAt(i)->owner, FakeOwner(2));
    }
  }
}

TEST(FileNodeTable, ManyNodesSpanBlocksAndRoundTrip) {
  KFileNodeTable saved(12);
  // One node more than a block holds forces a second block.
  for (int i = 0; i < KFileNodeTable::kNodesPerBlock + 1; ++i) {
    FileNode* node = AddNode(&saved, std::to_string(i));
    ASSERT_NE(node, nullptr);
    FillNode(node, static_cast<u32>(i), saved.GetReaderByteCount());
  }
  EXPECT_EQ(saved.GetNodePool().GetBlockCount(), 2);

  MemoryDataStream stream(SaveTable(&saved));
  KFileNodeTable loaded(12);
  ASSERT_EQ(loaded.Load(&stream), 1);
  ASSERT_EQ(loaded.GetCount(), 12289);
  EXPECT_EQ(loaded.GetNodePool().GetBlockCount(), 2);
  // The first two nodes, the last of the first block and the first of the second.
  for (int i : {0, 1, 12287, 12288}) {
    ExpectSameRecord(*saved.GetAt(i), *loaded.GetAt(i), saved.GetReaderByteCount());
  }
}

TEST(FileNodeTable, OneCharacterNamesFillTheFirstNameBlock) {
  KFileNodeTable table(8);
  // Each name takes 2 bytes with its NUL, so 25600 of them use 51200 bytes and the next name needs
  // a new block.
  for (int i = 0; i < 25600; ++i) ASSERT_NE(AddNode(&table, "a"), nullptr);
  EXPECT_EQ(table.GetNamePool().GetBlockCount(), 1);
  FileNode* next = AddNode(&table, "b");
  EXPECT_EQ(table.GetNamePool().GetBlockCount(), 2);
  // Starting a new block must not move or overwrite names already handed out.
  EXPECT_STREQ(table.GetAt(0)->name, "a");
  EXPECT_STREQ(next->name, "b");
}

TEST(FileNodeTable, SaveCutsNamesTheFileCannotCarry) {
  KFileNodeTable saved(8);
  // 518 ASCII bytes then a two-byte character across the 519-byte limit.
  const std::string name = std::string(518, 'n') + "\xC3\xA9" + "tail";
  AddNode(&saved, name);
  MemoryDataStream stream(SaveTable(&saved));
  KFileNodeTable loaded(8);
  ASSERT_EQ(loaded.Load(&stream), 1);
  // The two-byte character would take bytes 519 and 520. Cutting at 519 would leave half of it, so
  // the save drops it whole and 518 bytes remain.
  EXPECT_EQ(std::string(loaded.GetAt(0)->name), std::string(518, 'n'));
}

TEST(FileNodeTable, SaveReportsAFailedWrite) {
  KFileNodeTable table(8);
  AddNode(&table, "first");
  AddNode(&table, "second");
  const size_t full = SaveTable(&table).size();
  // The limits stop the write before the count, inside it, right after it, inside the first name
  // (bytes 8 to 12) and one byte short of the end.
  for (size_t limit : {size_t{0}, size_t{3}, size_t{4}, size_t{10}, full - 1}) {
    MemoryDataStream out;
    out.SetWriteLimit(limit);
    EXPECT_EQ(table.Save(&out), 0) << limit;
  }
  EXPECT_EQ(table.Save(nullptr), 0);
}

// Every cut of a saved table fails to load, never reads past what it was given,
// and keeps only the nodes whose bytes all arrived.
TEST(FileNodeTable, EveryTruncationFailsCleanly) {
  KFileNodeTable saved(12);
  const std::vector<std::string> names = {"root", "", "child.txt"};
  for (size_t i = 0; i < names.size(); ++i) {
    FillNode(AddNode(&saved, names[i]), static_cast<u32>(i), saved.GetReaderByteCount());
  }
  const std::vector<u8> whole = SaveTable(&saved);
  std::vector<size_t> nodeEnds;
  size_t at = 4;
  for (const std::string& n : names) {
    // 4 for the length, the name, and 44 for the record, so the nodes end at 56, 104 and 161.
    at += 4 + n.size() + 44;
    nodeEnds.push_back(at);
  }
  ASSERT_EQ(at, whole.size());

  for (size_t cut = 0; cut < whole.size(); ++cut) {
    MemoryDataStream stream(std::vector<u8>(whole.begin(), whole.begin() + cut));
    KFileNodeTable loaded(12);
    EXPECT_EQ(loaded.Load(&stream), 0) << cut;
    EXPECT_LE(stream.BytesRead(), cut);
    // A cut exactly at a node's end still counts that node: 56 bytes give one node, 55 give none.
    int complete = 0;
    while (complete < 3 && nodeEnds[complete] <= cut) ++complete;
    EXPECT_EQ(loaded.GetCount(), complete) << cut;
  }
}

TEST(FileNodeTable, BadNameLengthsFailTheLoad) {
  for (i32 length : {520, -1, INT_MIN, INT_MAX}) {
    std::vector<u8> bytes;
    PutI32(&bytes, 1);
    PutI32(&bytes, length);
    // The filler is long enough for a name of 520 bytes and its record, so that case can only fail
    // on its length, not on missing data.
    bytes.resize(bytes.size() + 1000, 'z');
    MemoryDataStream stream(bytes);
    KFileNodeTable table(8);
    EXPECT_EQ(table.Load(&stream), 0) << length;
    EXPECT_EQ(table.GetCount(), 0);
    // Only the count and the length were read: the length is refused before any name byte is
    // taken.
    EXPECT_EQ(stream.BytesRead(), 8u) << length;
  }
}

// A count far beyond what the bytes hold allocates only for the nodes that arrived.
TEST(FileNodeTable, HugeCountFailsWithoutAllocatingForIt) {
  KFileNodeTable one(8);
  AddNode(&one, "only");
  std::vector<u8> bytes = SaveTable(&one);
  // Turns the count into 0x7FFFFFFF while the bytes still hold one node.
  bytes[0] = 0xFF;
  bytes[1] = 0xFF;
  bytes[2] = 0xFF;
  bytes[3] = 0x7F;
  MemoryDataStream stream(bytes);
  KFileNodeTable table(8);
  EXPECT_EQ(table.Load(&stream), 0);
  // The one complete node stays although the load as a whole fails.
  EXPECT_EQ(table.GetCount(), 1);
  EXPECT_EQ(table.GetNodePool().GetBlockCount(), 1);
  EXPECT_EQ(table.GetNamePool().GetBlockCount(), 1);
}

TEST(FileNodeTable, NegativeOrZeroCountLoadsAnEmptyTable) {
  for (i32 count : {0, -5}) {
    std::vector<u8> bytes;
    PutI32(&bytes, count);
    MemoryDataStream stream(bytes);
    KFileNodeTable table(8);
    AddNode(&table, "old");
    // A count of 0 or less is a success, and the old node is gone.
    EXPECT_EQ(table.Load(&stream), 1);
    EXPECT_EQ(table.GetCount(), 0);
  }
}

// A name with a NUL inside keeps the part before it, as the node's storage holds.
TEST(FileNodeTable, StoredNameWithANulKeepsItsFirstPart) {
  std::vector<u8> bytes;
  PutI32(&bytes, 1);
  PutI32(&bytes, 5);
  for (char c : {'a', 'b', '\0', 'c', 'd'}) bytes.push_back(static_cast<u8>(c));
  // 40 bytes are one record with 8 extra bytes. All five name bytes must be consumed, or the
  // record would be read from the wrong place.
  bytes.resize(bytes.size() + 40, 0);
  MemoryDataStream stream(bytes);
  KFileNodeTable table(8);
  ASSERT_EQ(table.Load(&stream), 1);
  EXPECT_STREQ(table.GetAt(0)->name, "ab");
}

TEST(FileNodeTable, TooFewExtraBytesStillCarryTheIds) {
  KFileNodeTable table(0);
  // The two ids need 8 bytes, so a smaller request is raised to 8 and the record takes 32 + 8 =
  // 40.
  EXPECT_EQ(table.GetExtraBytes(), 8u);
  EXPECT_EQ(table.GetRecordSize(), 40);
}

}  // namespace
