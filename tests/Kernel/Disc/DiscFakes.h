// Fakes for tests of the disc object: a volume with a table of tracks and raw
// sectors, readers that stand in for UDF, FAT, ISO9660, Joliet and Deep Scan and log
// what the disc object asks of them, and a fixture that installs them in the
// file-system registry.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Kernel/Engine/EngineObjects.h"
#include "Kernel/Disc/KCdDiscFileSystem.h"
#include "Kernel/FileNode/FileNodeTable.h"
#include "Kernel/FileSystem/FileSystemCreatorTable.h"
#include "Kernel/FileSystem/KFileSystemRegistry.h"
#include "Kernel/FileTree/DirTreeBuilder.h"
#include "Kernel/FileTree/FileTree.h"
#include "Kernel/Volume/BetweenReads.h"
#include "Kernel/Volume/VolumeIO.h"
#include "Kernel/support/FakeVolumeBase.h"

namespace disctest {

// A volume whose table of contents is a list of tracks. Raw and cooked sectors are a
// function of sector and offset; every raw read is logged.
class TrackVolume : public testsupport::FakeVolumeBase {
 public:
  struct Request {
    u64 first;
    u32 count;
    bool operator==(const Request&) const = default;
  };

  TrackVolume() : FakeVolumeBase("", "Fake Drive") {}

  static u8 RawByte(u64 sector, u32 offset) {
    const u64 x = (sector + 1) * 0x9E3779B97F4A7C15ull + offset * 0x2545F4914F6CDD1Dull;
    return static_cast<u8>((x >> 31) ^ (x >> 53) ^ offset);
  }
  // The PCM bytes of sectors [first, first + count).
  static std::vector<u8> RawBytes(u64 first, u64 count) {
    std::vector<u8> bytes(count * 2352);
    for (u64 s = 0; s < count; ++s) {
      for (u32 b = 0; b < 2352; ++b) bytes[s * 2352 + b] = RawByte(first + s, b);
    }
    return bytes;
  }

  std::optional<int> trackCount;  // none: the size of tracks
  std::set<int> unknownTracks;    // GetTrackInfo answers 0 for these
  std::set<u64> unreadableRaw;    // a raw read touching one of these fails
  // Such a read gives zeros and tells the job's window, as the optical volume does.
  bool zerosLikeTheOpticalVolume = false;
  std::vector<Request> rawRequests;
  std::vector<Request> requests;
  u64 totalSectors = 4096;

  u64 SectorCount() const override { return totalSectors; }
  int ReadSectors(u64 firstSector, void* buffer, u32 count) noexcept override {
    requests.push_back({firstSector, count});
    u8* out = static_cast<u8*>(buffer);
    for (u32 s = 0; s < count; ++s) {
      for (u32 b = 0; b < 2048; ++b) out[u64{s} * 2048 + b] = RawByte(firstSector + s, b);
    }
    return 0;
  }
  int ReadRawSectors(u64 firstSector, void* buffer, u32 count) override {
    rawRequests.push_back({firstSector, count});
    for (u64 sector : unreadableRaw) {
      if (sector < firstSector || sector - firstSector >= count) continue;
      if (!zerosLikeTheOpticalVolume) return 1117;
      std::memset(buffer, 0, size_t{count} * 2352);
      kernel::SectorsUnreadable(firstSector, count, 2352);
      return 0;
    }
    const std::vector<u8> bytes = RawBytes(firstSector, count);
    std::memcpy(buffer, bytes.data(), bytes.size());
    return 0;
  }
  int GetTrackCount() override { return trackCount ? *trackCount : FakeVolumeBase::GetTrackCount(); }
  int GetTrackInfo(int index, i64* start, i64* length, int* isAudio) override {
    if (unknownTracks.count(index)) return 0;
    return FakeVolumeBase::GetTrackInfo(index, start, length, isAudio);
  }
};

// What a fake reader of one type does; set by the test before the disc object runs.
struct ReaderScript {
  bool makeable = true;        // false: the factory makes nothing of this type
  std::set<int> acceptedLists; // BuildFileList indexes that succeed (others give 1627)
  bool listsEntries = true;    // an accepted listing makes a folder with a file
  int fsCount = 0;             // what GetFsCount writes
  bool saveFails = false;
  bool loadFails = false;
};

// The log every fake reader writes to, and the scripts by type.
struct FakeWorld {
  std::map<int, ReaderScript> scripts;
  std::vector<std::string> log;
  // Per call that ran with a sink: whether that sink kept a reader from seeing a
  // cancel the caller asked for.
  std::vector<int> cancelSeen;
  int live = 0;

  static FakeWorld& Get() {
    static FakeWorld world;
    return world;
  }
  void Reset() {
    scripts.clear();
    log.clear();
    cancelSeen.clear();
  }
};

// A reader of one type: on an accepted listing it makes its root, "Lost Files", a
// folder "<type>-dir-<index>" and in it a file "<type>-file-<index>" of 10 bytes.
class FakeTrackReader : public IFileSystem {
 public:
  explicit FakeTrackReader(int type) : m_type(type), m_Table(12) {
    m_Table.SetOwner(this);
    ++FakeWorld::Get().live;
  }
  ~FakeTrackReader() override {
    --FakeWorld::Get().live;
    Log("destroyed");
  }

  int Type() const { return m_type; }
  const KFileNodeTable& Table() const { return m_Table; }

  int Load(IDataStream* stream) override {
    Log("Load");
    if (Script().loadFails) return 0;
    u8 marker[4];
    if (!ReadExact(stream, marker, 4) || marker[0] != 0xFA || marker[1] != m_type) return 0;
    return m_Table.Load(stream);
  }
  int Save(IDataStream* stream) override {
    Log("Save");
    if (Script().saveFails) return 0;
    const u8 marker[4] = {0xFA, static_cast<u8>(m_type), 0, 0};
    return WriteExact(stream, marker, 4) && m_Table.Save(stream);
  }
  void SetVolume(IVolumeIO* volume) override { m_pVolume = volume; }
  IVolumeIO* GetVolume() override { return m_pVolume; }
  int Begin_ScanFS() override {
    Touch("Begin_ScanFS");
    return 0;
  }
  int ScanSectors(ScanStats* stats, u64 firstSector, const u8* data, u32 sectorCount) override {
    Log("ScanSectors " + std::to_string(firstSector) + "+" + std::to_string(sectorCount) +
        " byte " + std::to_string(data ? data[0] : -1));
    if (stats) ++stats->counts[static_cast<size_t>(m_type)];
    return 0;
  }
  int End_ScanFS() override {
    Touch("End_ScanFS");
    return 0;
  }
  int GetFsCount(int* count) override {
    *count = Script().fsCount;
    return 1;
  }
  int BuildFileList(int index) override {
    Touch("BuildFileList " + std::to_string(index));
    if (!Script().acceptedLists.count(index)) return 1627;
    m_Table.Clear();
    const std::string tag = std::to_string(m_type);
    Add(tag + "-root", 0, 0, kNodeAttrDirectory, 0);
    Add("Lost Files", 1, 0, kNodeAttrDirectory, 0);
    if (Script().listsEntries) {
      Add(tag + "-dir-" + std::to_string(index), 100, 0, kNodeAttrDirectory, 0);
      Add(tag + "-file-" + std::to_string(index), 101, 100, 0, 10);
    }
    return 0;
  }
  int BuildTree(KFileTree* tree) override {
    Touch("BuildTree");
    KDirTreeBuilder builder;
    return builder.Build(&m_Table, tree, this, 1);
  }
  int RecoverFile(FileNode*, std::string*) override { return 87; }
  IFileStream* OpenFile(FileNode*) override { return nullptr; }

 private:
  ReaderScript& Script() const { return FakeWorld::Get().scripts[m_type]; }
  void Log(const std::string& what) const {
    FakeWorld::Get().log.push_back(std::to_string(m_type) + " " + what);
  }
  // Logs the call, reports a value and asks whether to stop, as a long job does.
  void Touch(const std::string& what) {
    Log(what + (m_pVolume ? "" : " (no volume)"));
    SetPhase(7);
    SetMaxValue(99);
    Start();
    SetValue(123);
    FakeWorld::Get().cancelSeen.push_back(IsCanceled());
    Finish();
  }
  void Add(const std::string& name, u32 id, u32 parent, u16 attributes, i64 size) {
    FileNode* node = m_Table.AllocNode(static_cast<int>(name.size()));
    ASSERT_NE(node, nullptr);
    std::memcpy(node->name, name.c_str(), name.size() + 1);
    node->id = id;
    node->parentId = parent;
    node->attributes = attributes;
    node->size = size;
    node->flags = attributes ? kNodeFlagsFolder : kNodeFlagsDiscEntry;
    node->status = id == 1 ? kNodeStatusLostFolder : kNodeStatusExisting;
  }

  int m_type;
  KFileNodeTable m_Table;
  IVolumeIO* m_pVolume = nullptr;
};

template <int Type>
IFileSystem* MakeFake() {
  if (!FakeWorld::Get().scripts[Type].makeable) return nullptr;
  return new FakeTrackReader(Type);
}

inline IFileSystem* MakeDisc() { return new KCdDiscFileSystem(); }

// The engine's rows, with fakes for every reader but the disc object.
inline constexpr FileSystemCreator kFakeReaders[] = {
    {2, MakeFake<2>}, {8, MakeDisc},   {5, MakeFake<5>},
    {6, MakeFake<6>}, {7, MakeFake<7>}, {4, MakeFake<4>},
};

class DiscTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Registry().DestroyAll();
    Registry().SetCreatorTable(kFakeReaders);
    FakeWorld::Get().Reset();
  }
  void TearDown() override {
    Registry().DestroyAll();
    Registry().SetCreatorTable(GetFileSystemCreatorTable());
    EXPECT_EQ(FakeWorld::Get().live, 0);
    FakeWorld::Get().Reset();
  }
  static KFileSystemRegistry& Registry() { return EngineObjects::FileSystemRegistry(); }

  // Scripts every reader kind to accept the given listing indexes.
  static void AcceptEverywhere(std::set<int> indexes) {
    for (int type : {2, 4, 5, 6, 7}) FakeWorld::Get().scripts[type].acceptedLists = indexes;
  }
  static std::vector<std::string>& Log() { return FakeWorld::Get().log; }
  // The log lines that start with prefix.
  static std::vector<std::string> LogOf(const std::string& prefix) {
    std::vector<std::string> lines;
    for (const std::string& line : Log()) {
      if (line.rfind(prefix, 0) == 0) lines.push_back(line);
    }
    return lines;
  }
};

// "name{child;child}" with children sorted by name, so that sibling order does not
// matter; with marks, each node also shows "/status/attributes" in hex.
inline std::string Shape(const TreeNode* node, bool marks = false) {
  if (!node) return "-";
  std::string text = node->node ? node->node->name : "?";
  if (marks && node->node) {
    char buffer[32];
    std::snprintf(buffer, sizeof(buffer), "/%x/%x", node->node->status, node->node->attributes);
    text += buffer;
  }
  std::vector<std::string> children;
  for (const TreeNode* c = node->firstChild; c; c = c->nextSibling) children.push_back(Shape(c, marks));
  std::sort(children.begin(), children.end());
  if (!children.empty()) {
    text += "{";
    for (size_t i = 0; i < children.size(); ++i) text += (i ? ";" : "") + children[i];
    text += "}";
  }
  return text;
}

// The child of node named name, or null.
inline TreeNode* ChildNamed(const TreeNode* node, const std::string& name) {
  for (TreeNode* c = node ? node->firstChild : nullptr; c; c = c->nextSibling) {
    if (c->node && name == c->node->name) return c;
  }
  return nullptr;
}

}  // namespace disctest
