/*
 * Scans a damaged disc image with the optical reader and turns the run into figures that can be
 * compared. ExpectJobKeepsEverything runs ScanDamagedImage twice, outside a job and then inside
 * one, and hands both results to ExpectJobLosesNothing. Within a scan the read counters are taken
 * before any file is recovered, because recovery reads the same volume. The tree's nodes are used
 * through the reader that owns them, so the factory is emptied last.
 */
#include "Kernel/support/DiscJob.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cinttypes>
#include <cstdio>
#include <set>

#include "Kernel/FileNode/FileNode.h"
#include "Kernel/FileSystem/FileSystemTypeIds.h"
#include "Kernel/FileSystem/IFileSystem.h"
#include "Kernel/FileSystem/KFileSystemFactory.h"
#include "Kernel/FileSystem/SectorPass.h"
#include "Kernel/FileTree/FileTree.h"
#include "Kernel/FileTree/TreeNode.h"
#include "Kernel/RawScan/KRawScanMgr.h"
#include "Kernel/Volume/ReadJob.h"
#include "platform/Device/Emulated/FailingImageReads.h"

namespace testsupport {

namespace fs = std::filesystem;

namespace {

constexpr u32 kSector = 2048;

// Walks depth first and adds only files; a folder contributes just its name and a slash to the
// prefix. The two vectors grow together, so paths[i] belongs to nodes[i], which callers rely on.
void CollectFiles(const TreeNode* folder, const std::string& prefix, std::vector<const TreeNode*>* nodes,
                  std::vector<std::string>* paths) {
  for (const TreeNode* c = folder->firstChild; c; c = c->nextSibling) {
    const std::string path = prefix + c->node->name;
    if (c->node->attributes & kNodeAttrDirectory) {
      CollectFiles(c, path + "/", nodes, paths);
    } else {
      nodes->push_back(c);
      paths->push_back(path);
    }
  }
}

std::string Upper(std::string text) {
  // The cast to unsigned char matters for bytes above 127: passing a negative char to toupper is
  // undefined.
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// The named files among nodes that hold their own name's bytes. ISO9660 gives names
// in capitals.
std::map<std::string, std::string> IntactNamedFiles(const std::vector<const TreeNode*>& nodes,
                                                    const std::vector<std::string>& paths, const NamedFiles& named) {
  // The values point into named instead of copying the bytes. Of two names that differ only in
  // case, emplace keeps the first.
  std::map<std::string, const std::vector<u8>*> byName;
  for (const auto& [name, bytes] : named) byName.emplace(Upper(name), &bytes);
  std::map<std::string, std::string> intact;
  ScratchDir out;
  for (size_t i = 0; i < nodes.size(); ++i) {
    FileNode* node = nodes[i]->node;
    const auto source = byName.find(Upper(node->name));
    if (source == byName.end()) continue;
    // The index serves as the file name, so files of the same name in different folders do not
    // overwrite each other.
    std::string path = (out / std::to_string(i)).string();
    if (node->owner->RecoverFile(node, &path) != 0) continue;
    // The result is keyed by path, so one name found intact in two folders gives two entries.
    if (ReadWholeFile(path) == *source->second) intact.emplace(paths[i], node->name);
  }
  return intact;
}

// The Deep Scan's file types, loaded from the program's folder while it lives.
class DeepScanTypes {
 public:
  DeepScanTypes() {
    KRawScanMgr::SetPluginFolder(BinDir().string());
    m_Types.emplace();
    EXPECT_GT(m_Types->GetTypeCount(), 0) << "no Deep Scan file types in " << BinDir();
  }
  ~DeepScanTypes() {
    // The manager goes before the folder setting is cleared, the reverse of the constructor. Left
    // to the member's own destruction, it would go after this body, with the folder already empty.
    m_Types.reset();
    KRawScanMgr::SetPluginFolder("");
  }
  DeepScanTypes(const DeepScanTypes&) = delete;
  DeepScanTypes& operator=(const DeepScanTypes&) = delete;

 private:
  // Optional, so that the manager is built in the constructor's body, after the plugin folder has
  // been set, and not before it.
  std::optional<KRawScanMgr> m_Types;
};

}  // namespace

const char* DiscScanName(DiscScan scan) {
  switch (scan) {
    case DiscScan::kQuick:
      return "Quick";
    case DiscScan::kFull:
      return "Full";
    case DiscScan::kFullDeep:
      return "Full+Deep";
  }
  return "";
}

DiscScanFigures ScanDamagedImage(const DamagedImage& disc, DiscScan scan, bool asOneJob, const NamedFiles* named) {
  DiscScanFigures figures;
  // Declared ahead of the drive and the factory, so the loaded types outlive both.
  std::optional<DeepScanTypes> types;
  if (scan == DiscScan::kFullDeep) types.emplace();
  const EmptiedRegistry registry;
  const FailingImageReads failing(disc.image, disc.bad);
  DiscInDrive drive(disc.image, {});
  EXPECT_TRUE(drive.IsOpen());
  KCdVolume& volume = drive.volume;
  KFileSystemFactory factory;
  IFileSystem* reader = factory.CreateFileSystem(kFileSystemOpticalDisc);
  {
    // The job ends with this block: the scan runs inside it, while building the tree and
    // recovering files happen outside.
    std::optional<KReadJobScope> job;
    if (asOneJob) job.emplace();
    reader->SetVolume(&volume);
    if (scan == DiscScan::kQuick) {
      EXPECT_EQ(reader->BuildFileList(-1), 0);
      figures.failedInPass = volume.GetReadCounts().failed;
    } else {
      const std::vector<IFileSystem*> readers{reader};
      // The pass must begin before sectors are fed and end before BuildFileList(0) lists what it
      // gathered.
      kernel::BeginSectorPass(&volume, readers);
      const u64 sectors = fs::file_size(disc.image) / kSector;
      std::vector<u8> chunk(kernel::kOpticalChunkSectors * kSector);
      kernel::RunSectorPass(&volume, readers, sectors, kernel::kOpticalChunkSectors, chunk.data(), nullptr);
      figures.failedInPass = volume.GetReadCounts().failed;
      kernel::EndSectorPass(readers, nullptr);
      EXPECT_EQ(reader->BuildFileList(0), 0);
      // The volume's count runs on from the pass, so its share is taken off: 12 failures after the
      // pass and 15 now give 3 here.
      figures.failedAfterPass = volume.GetReadCounts().failed - figures.failedInPass;
    }
    figures.remembered = volume.GetReadCounts().remembered;
    figures.refusedAskedAgain = RefusedSectorAskedAgain(failing.FailedReads());
  }
  KFileTree tree;
  EXPECT_EQ(reader->BuildTree(&tree), 0);
  std::vector<const TreeNode*> nodes;
  std::vector<std::string> paths;
  CollectFiles(tree.GetRoot(), "", &nodes, &paths);
  for (size_t i = 0; i < nodes.size(); ++i) {
    figures.files.push_back(paths[i] + " " + std::to_string(nodes[i]->node->size));
  }
  // Sorting makes the list independent of the order in which the tree was walked.
  std::sort(figures.files.begin(), figures.files.end());
  if (named) figures.intact = IntactNamedFiles(nodes, paths, *named);
  factory.DestroyAll();
  return figures;
}

// Only the files intact outside the job are looped over, so a job may find more but not fewer. The
// last check applies to the job alone, since a scan that remembers nothing may well ask for a
// refused sector again.
void ExpectJobLosesNothing(const DiscScanFigures& outside, const DiscScanFigures& job) {
  for (const auto& [path, name] : outside.intact) {
    EXPECT_TRUE(job.intact.count(path)) << name << " (" << path << ") is lost in a job";
  }
  EXPECT_GE(job.files.size(), outside.files.size());
  EXPECT_LE(job.FailedReads(), outside.FailedReads());
  EXPECT_EQ(job.refusedAskedAgain, std::nullopt) << "sector " << job.refusedAskedAgain.value_or(0);
}

void ExpectJobKeepsEverything(const DamagedImage& disc, DiscScan scan, const NamedFiles& named,
                              const std::string& what) {
  SCOPED_TRACE(what + ", " + DiscScanName(scan) + " Scan");
  const DiscScanFigures outside = ScanDamagedImage(disc, scan, false, &named);
  const DiscScanFigures job = ScanDamagedImage(disc, scan, true, &named);
  std::printf("%-58s %-9s intact %4zu / %4zu listed, failed reads %3" PRIu64 " in a job; intact %4zu / %4zu, "
              "failed reads %3" PRIu64 " with nothing remembered\n",
              what.c_str(), DiscScanName(scan), job.intact.size(), job.files.size(), job.FailedReads(),
              outside.intact.size(), outside.files.size(), outside.FailedReads());
  ExpectJobLosesNothing(outside, job);
}

// Each read is checked before it is added, so a sector's first refusal does not match itself. With
// 100 refused alone, a later failed read of 8 sectors from 96 finds 100 by lower_bound, and 100 <
// 104 returns it. Longer failed reads are not added, as they do not tell which of their sectors
// was bad.
std::optional<u64> RefusedSectorAskedAgain(const std::vector<BadSectors>& failedReads) {
  std::set<u64> refused;
  for (const BadSectors& read : failedReads) {
    const auto met = refused.lower_bound(read.first);
    if (met != refused.end() && *met < read.first + read.count) return *met;
    if (read.count == 1) refused.insert(read.first);
  }
  return std::nullopt;
}

// Neighbouring bad sectors are joined into one run. With first 100, span 6 and {1, 1, 0} the
// result is {100, 2} and {103, 2}. An empty pattern stops the loop before the modulo could divide
// by zero.
std::vector<BadSectors> PatternedDamage(u64 first, u64 span, const std::vector<bool>& pattern) {
  std::vector<BadSectors> bad;
  for (u64 i = 0; i < span && !pattern.empty(); ++i) {
    if (!pattern[i % pattern.size()]) continue;
    if (!bad.empty() && bad.back().first + bad.back().count == first + i) {
      ++bad.back().count;
    } else {
      bad.push_back({first + i, 1});
    }
  }
  return bad;
}

}  // namespace testsupport
