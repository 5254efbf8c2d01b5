/*
 * Builds FAT32 structures byte by byte, writes them into a test volume, then drives a sector pass
 * over it and looks up or recovers what the reader found. The entry builders return 32-byte
 * pieces, and Join lays them end to end so that HandFat32 can write them as a directory cluster.
 * HandFat32 turns cluster numbers into volume sectors from the layout its constructor works out.
 * The constructor itself writes only table entries, so a test has to write the boot sectors
 * separately.
 */
#include "Kernel/Fat/FatTestSupport.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "Kernel/FileNode/FileNode.h"
#include "Kernel/FileSystem/SectorPass.h"
#include "Kernel/FileTree/TreeWalk.h"
#include "support/TestSupport.h"

namespace fattest {

namespace {

// The low byte goes first whatever the host's byte order. The vector must already reach at + 1,
// since indexing does not grow it.
void Put16(Bytes* b, size_t at, u16 v) {
  (*b)[at] = static_cast<u8>(v);
  (*b)[at + 1] = static_cast<u8>(v >> 8);
}

void Put32(Bytes* b, size_t at, u32 v) {
  for (int i = 0; i < 4; ++i) (*b)[at + i] = static_cast<u8>(v >> (8 * i));
}

}  // namespace

Bytes ShortEntry(const std::string& name11, u8 attributes, u32 cluster, u32 size, u16 date, u16 time) {
  Bytes e(32, 0);
  std::string name = name11;
  // Pads a short name with spaces and cuts a longer one, so the copy below finds exactly 11 bytes:
  // "." becomes a dot and ten spaces.
  name.resize(11, ' ');
  std::memcpy(e.data(), name.data(), 11);
  e[11] = attributes;
  Put16(&e, 14, time);
  Put16(&e, 16, date);
  Put16(&e, 18, date);
  // The cluster number is split in two: 0x00012345 puts 0x0001 here and 0x2345 at offset 26.
  Put16(&e, 20, static_cast<u16>(cluster >> 16));
  Put16(&e, 22, time);
  Put16(&e, 24, date);
  Put16(&e, 26, static_cast<u16>(cluster));
  Put32(&e, 28, size);
  return e;
}

u8 ShortNameChecksum(const Bytes& shortEntry) {
  u8 sum = 0;
  // Rotates the sum right by one bit before adding each byte; the cast drops what sum << 7 pushes
  // above bit 7. A sum of 0x01 rotates to 0x80.
  for (int i = 0; i < 11; ++i) sum = static_cast<u8>(((sum >> 1) | (sum << 7)) + shortEntry[i]);
  return sum;
}

std::vector<Bytes> LongNameParts(const std::u16string& name, bool deleted, u8 checksum) {
  static constexpr int kOffsets[13] = {1, 3, 5, 7, 9, 14, 16, 18, 20, 22, 24, 28, 30};
  std::u16string units = name;
  // Rounds up: 13 units need 1 part, 14 need 2, and an empty name gives no parts at all.
  const size_t parts = (units.size() + 12) / 13;
  // A name that exactly fills its last part gets no terminator. Any other gets one zero unit and
  // then 0xFFFF up to the next multiple of 13, so that the indexing by p * 13 + k stays in range.
  if (units.size() % 13 != 0) {
    units.push_back(u'\0');
    while (units.size() % 13 != 0) units.push_back(u'\xFFFF');
  }
  std::vector<Bytes> entries;
  for (size_t p = parts; p-- > 0;) {
    Bytes e(32, 0);
    // Numbers start at 1 and the name's last part adds 0x40, so a name of two parts is stored as
    // 0x42 followed by 0x01.
    const u8 sequence = static_cast<u8>(p + 1) | (p + 1 == parts ? 0x40 : 0);
    e[0] = deleted ? 0xE5 : sequence;
    e[11] = 0x0F;
    e[13] = checksum;
    for (int k = 0; k < 13; ++k) Put16(&e, kOffsets[k], units[p * 13 + k]);
    entries.push_back(e);
  }
  return entries;
}

std::vector<Bytes> DotEntries(u32 cluster, u32 parent) {
  return {ShortEntry(".", 0x10, cluster, 0), ShortEntry("..", 0x10, parent, 0)};
}

Bytes Join(const std::vector<Bytes>& pieces) {
  Bytes all;
  for (const Bytes& p : pieces) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// Writes both sector counts and both table sizes just as given, without checking that they agree,
// so a test can state contradictory values.
Bytes Fat32BootSector(const Fat32Params& p) {
  Bytes b(2048, 0);
  b[0] = 0xEB;
  b[1] = 0x58;
  b[2] = 0x90;
  std::memcpy(b.data() + 3, "MSWIN4.1", 8);
  Put16(&b, 11, p.bytesPerSector);
  b[13] = p.sectorsPerCluster;
  Put16(&b, 14, p.reservedSectors);
  b[16] = p.fatCount;
  Put16(&b, 19, p.totalSectors16);
  b[21] = 0xF8;
  Put16(&b, 22, p.sectorsPerFat16);
  Put32(&b, 32, p.totalSectors32);
  Put32(&b, 36, p.sectorsPerFat32);
  Put32(&b, 44, p.rootCluster);
  std::memcpy(b.data() + 82, "FAT32   ", 8);
  // The signature ends the first 512 bytes, not the 2048-byte buffer.
  b[510] = 0x55;
  b[511] = 0xAA;
  return b;
}

HandFat32::HandFat32(TestImageVolume* volume, u64 startSector, const Fat32Params& p)
    : start(startSector), params(p), m_pVolume(volume) {
  // A nonzero 16-bit table size wins over the 32-bit one, and the whole layout follows that
  // choice.
  const u32 spf = p.sectorsPerFat16 ? p.sectorsPerFat16 : p.sectorsPerFat32;
  fat1 = start + p.reservedSectors;
  // With a single table this equals dataStart; SetFat checks fatCount so that it does not write a
  // second copy over the data.
  fat2 = fat1 + spf;
  dataStart = start + p.reservedSectors + u64{p.fatCount} * spf;
  // SetFat uses fat1 and fat2, so these calls must come after the layout is set. The root starts
  // as a chain of one cluster until a test links more to it.
  SetFat(0, 0x0FFFFFF8);
  SetFat(1, 0x0FFFFFFF);
  SetFat(p.rootCluster, 0x0FFFFFFF);
}

void HandFat32::WriteBootSectors(bool backup) {
  m_pVolume->WriteBytes(start, 0, Fat32BootSector(params));
  // The backup lies 6 sectors after the start, so reservedSectors must be more than 6 to keep it
  // clear of the first table.
  if (backup) m_pVolume->WriteBytes(start + 6, 0, Fat32BootSector(params));
}

void HandFat32::SetFat(u32 cluster, u32 value, int copy) {
  Bytes v(4);
  Put32(&v, 0, value);
  // The offset counts from the table's start and may pass the first sector: cluster 600 gives byte
  // 2400. Copy 0 passes both tests and so writes both tables.
  if (copy != 2) m_pVolume->WriteBytes(fat1, cluster * 4, v);
  if (copy != 1 && params.fatCount > 1) m_pVolume->WriteBytes(fat2, cluster * 4, v);
}

void HandFat32::Chain(const std::vector<u32>& clusters, int copy) {
  for (size_t i = 0; i < clusters.size(); ++i) {
    // Clusters {5, 6, 9} store 6 at 5, 9 at 6 and the end mark at 9; a single cluster gets the end
    // mark alone.
    SetFat(clusters[i], i + 1 < clusters.size() ? clusters[i + 1] : 0x0FFFFFFF, copy);
  }
}

u64 HandFat32::ClusterSector(u32 cluster) const {
  // The first data cluster has number 2, so cluster must be at least 2. With 4 sectors per
  // cluster, cluster 5 starts at dataStart + 12.
  return dataStart + u64{params.sectorsPerCluster} * (cluster - 2);
}

void HandFat32::WriteAt(u32 cluster, u32 offset, const Bytes& bytes) {
  m_pVolume->WriteBytes(ClusterSector(cluster), offset, bytes);
}

void HandFat32::WriteEntries(u32 cluster, const std::vector<Bytes>& entries) {
  // Writing starts at offset 0 on each call, so a second call for the same cluster replaces its
  // first entries instead of adding to them.
  WriteAt(cluster, 0, Join(entries));
}

void RunFullScan(KFatFileSystem* fs, TestImageVolume* volume, ScanStats* stats, bool everySector) {
  constexpr u32 kChunk = 16;
  const std::vector<IFileSystem*> readers{fs};
  // A chunk the volume cannot read is skipped by the pass: chunks that hold only zeros
  // are made unreadable for the pass alone.
  const std::set<u64> unreadable = volume->unreadable;
  if (!everySector) {
    const auto ranges = volume->DataRanges();
    for (u64 first = 0; first < volume->SectorCount(); first += kChunk) {
      const u64 end = std::min<u64>(first + kChunk, volume->SectorCount());
      // Both ranges exclude their end: data [20, 21) touches chunk [16, 32), while data [16, 20)
      // does not touch chunk [0, 16).
      const bool holdsData = std::any_of(ranges.begin(), ranges.end(),
                                         [&](const auto& range) { return range.first < end && first < range.second; });
      if (!holdsData) volume->unreadable.insert(first);
    }
  }
  kernel::BeginSectorPass(volume, readers);
  Bytes chunk(kChunk * TestImageVolume::kSectorBytes);
  const kernel::SectorPassOutcome outcome =
      kernel::RunSectorPass(volume, readers, volume->SectorCount(), kChunk, chunk.data(), nullptr);
  // The added marks must go before EndSectorPass and before the caller reads the volume again,
  // leaving only the failures the test set itself.
  volume->unreadable = unreadable;
  kernel::EndSectorPass(readers, nullptr);
  *stats = outcome.stats;
}

std::map<std::string, FileNode*> TreePaths(KFileTree* tree) {
  std::map<std::string, FileNode*> paths;
  std::map<const TreeNode*, std::string> prefix;
  const TreeNode* root = tree->GetRoot();
  if (!root) return paths;
  prefix[root] = "";
  // A path is built from the parent's stored prefix, so the walk must reach a parent before its
  // children; otherwise the lookup would insert an empty prefix and the folders would be lost. If
  // two nodes share a path, the later one stays in the map.
  WalkDescendants(root, tree->GetNodeCount(), [&](TreeNode* node) {
    const std::string path = prefix[node->parent] + "/" + node->node->name;
    prefix[node] = path;
    paths[path] = node->node;
    return true;
  });
  return paths;
}

std::vector<FileNode*> NodesNamed(KFatFileSystem* fs, const std::string& name) {
  std::vector<FileNode*> found;
  KFileNodeTable& table = fs->GetNodeTable();
  for (int i = 0; i < table.GetCount(); ++i) {
    // Nodes with equal names are all kept, in table order, so a test can tell a deleted file from
    // its namesake by position or fields.
    if (name == table.GetAt(i)->name) found.push_back(table.GetAt(i));
  }
  return found;
}

Bytes RecoverBytes(KFatFileSystem* fs, FileNode* node, const std::string& folder, int* result) {
  // The counter gives each call in the process its own file name, so recovering the same node
  // twice does not meet the first result.
  static int serial = 0;
  const std::string path = folder + "/recovered-" + std::to_string(++serial);
  // RecoverFile gets a copy it may change; the bytes are read back from the path that was asked
  // for.
  std::string target = path;
  *result = fs->RecoverFile(node, &target);
  return testsupport::ReadWholeFile(path);
}

}  // namespace fattest
