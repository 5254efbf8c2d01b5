/*
 * Builds a FAT32 test image with a script and then works out from its raw bytes where a folder's
 * entries lie. The constructor takes the geometry from the boot sector, and every later lookup
 * depends on it, so the image must be complete by then. A folder is found in the root directory,
 * its cluster chain is followed through the FAT, and its sectors are searched for long-name parts
 * and short entries. Only the geometry is kept; each lookup reads the image again.
 */
#include "Kernel/Fat/FatFolderImage.h"

#include <fstream>

#include "support/TestSupport.h"

namespace fattest {

namespace fs = std::filesystem;
using Bytes = std::vector<u8>;

namespace {

// Fixed here and not taken from the boot sector, so an image with another sector size would be
// misread.
constexpr u32 kSector = 2048;
constexpr u32 kEntry = 32;
// Bounds the walk, so a chain that loops back on itself still ends.
constexpr int kMaxChain = 1000;

// Low byte first: 34 12 reads as 0x1234.
u32 Le16(const Bytes& b, size_t at) { return b[at] | (b[at + 1] << 8); }
u32 Le32(const Bytes& b, size_t at) { return Le16(b, at) | (Le16(b, at + 2) << 16); }
// The high half is at byte 20 and the low half at 26: halves of 1 and 5 give 0x10005.
u32 EntryCluster(const Bytes& entries, size_t at) { return (Le16(entries, at + 20) << 16) | Le16(entries, at + 26); }

// The buffer starts as zeros, so whatever lies past the end of the image reads as zeros.
Bytes ReadImage(const fs::path& image, u64 sector, u32 count) {
  std::ifstream in(image, std::ios::binary);
  in.seekg(static_cast<std::streamoff>(sector * kSector));
  Bytes bytes(size_t{count} * kSector);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return bytes;
}

std::string Trimmed(const Bytes& entries, size_t at, size_t length) {
  std::string text(entries.begin() + static_cast<std::ptrdiff_t>(at),
                   entries.begin() + static_cast<std::ptrdiff_t>(at + length));
  return text.substr(0, text.find(' '));
}

// "NOTE    TXT" becomes "NOTE.TXT"; a blank extension adds no dot.
std::string ShortNameAt(const Bytes& entries, size_t at) {
  const std::string extension = Trimmed(entries, at + 8, 3);
  return Trimmed(entries, at, 8) + (extension.empty() ? "" : "." + extension);
}

}  // namespace

bool MakeFolderImage(const fs::path& scratch, const char* nameFormat, int count, u32 clusterSectors,
                     fs::path* image, testsupport::NamedFiles* manyFiles) {
  const fs::path src = scratch / "src";
  *manyFiles = testsupport::WriteNamedFiles(src / "Many", nameFormat, count);
  // The two folders' "." sectors tell the Full Scan where the file system lies
  // once the damaged folder's is gone.
  testsupport::WriteWholeFile(src / "README.TXT", std::string("beside the folder\n"));
  for (const char* folder : {"Docs", "Other"}) {
    fs::create_directories(src / folder);
    testsupport::WriteWholeFile(src / folder / "Note.txt", std::string(folder) + "\n");
  }
  *image = scratch / "fat32.img";
  return testsupport::RunCommand("'" + testsupport::FixturePath("make_fat_folder_image.sh").string() + "' '" +
                                 src.string() + "' '" + image->string() + "' " + std::to_string(clusterSectors)) == 0;
}

FolderLayout::FolderLayout(const fs::path& image) : m_Image(image) {
  const Bytes boot = ReadImage(image, 0, 1);
  m_nClusterSectors = boot[13];
  m_nFatStart = Le16(boot, 14);
  // The data follows the reserved sectors and all FAT copies: 32 reserved and 2 FATs of 100
  // sectors give 232.
  m_nDataStart = m_nFatStart + boot[16] * Le32(boot, 36);
  m_nRootCluster = Le32(boot, 44);
}

// Cluster numbers start at 2. With data at 232 and 4 sectors to a cluster, cluster 5 starts at
// 244.
u64 FolderLayout::ClusterSector(u32 cluster) const { return m_nDataStart + u64{cluster - 2} * m_nClusterSectors; }

u32 FolderLayout::Next(u32 cluster) const {
  // Entries take four bytes: cluster 600 is at byte 2400, which is offset 352 in the FAT's second
  // sector.
  const u64 byte = u64{m_nFatStart} * kSector + u64{cluster} * 4;
  return Le32(ReadImage(m_Image, byte / kSector, 1), byte % kSector) & 0x0FFFFFFF;
}

u32 FolderLayout::FolderCluster(const std::string& shortName11) const {
  // Only the root's first cluster is searched. A folder not found there gives 0, which
  // FolderSectors turns into an empty list.
  const Bytes root = ReadImage(m_Image, ClusterSector(m_nRootCluster), m_nClusterSectors);
  for (size_t at = 0; at + kEntry <= root.size(); at += kEntry) {
    const std::string name(root.begin() + static_cast<std::ptrdiff_t>(at),
                           root.begin() + static_cast<std::ptrdiff_t>(at + 11));
    if (name == shortName11 && (root[at + 11] & 0x10)) return EntryCluster(root, at);
  }
  return 0;
}

std::vector<u64> FolderLayout::FolderSectors(const std::string& shortName11) const {
  std::vector<u64> sectors;
  u32 cluster = FolderCluster(shortName11);
  // Values from 0x0FFFFFF7 up mark a bad cluster or the chain's end.
  for (int k = 0; k < kMaxChain && cluster >= 2 && cluster < 0x0FFFFFF7; ++k, cluster = Next(cluster)) {
    for (u32 s = 0; s < m_nClusterSectors; ++s) sectors.push_back(ClusterSector(cluster) + s);
  }
  return sectors;
}

std::map<std::string, FolderEntry> FolderLayout::FolderFiles(const std::string& shortName11) const {
  std::map<std::string, FolderEntry> files;
  // Kept across sectors, so a name whose parts end one sector still joins its short entry in the
  // next.
  FolderEntry pending;
  for (u64 sector : FolderSectors(shortName11)) {
    const Bytes entries = SectorBytes(sector);
    for (size_t at = 0; at < entries.size(); at += kEntry) {
      if (entries[at + 11] == 0x0F) {
        pending.partSectors.push_back(sector);
        continue;
      }
      if (entries[at] != 0 && entries[at] != '.' && entries[at] != 0xE5 && !(entries[at + 11] & 0x10)) {
        pending.shortName = ShortNameAt(entries, at);
        pending.shortSector = sector;
        // The key comes from the file's content, not from its directory entry.
        files[testsupport::NameInside(ReadImage(m_Image, ClusterSector(EntryCluster(entries, at)), 1))] = pending;
      }
      // Any entry other than a name part ends the run, so parts never pass to a later file.
      pending = {};
    }
  }
  return files;
}

std::vector<u8> FolderLayout::SectorBytes(u64 sector) const { return ReadImage(m_Image, sector, 1); }

}  // namespace fattest
