// FAT32 media on 2048-byte sectors made by make_fat_folder_image.sh (mkfs.fat,
// mtools) for the tests that damage a directory: a folder "Many" of files whose
// bytes open with their own names, beside two small folders. And what the image's
// directories hold, read from the image alone as the FAT32 layout lays it out, so
// a test can tell which entries a damaged sector takes with it.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "Kernel/Base/Types.h"
#include "Kernel/support/NamedFiles.h"

namespace fattest {

// The files of "Many", named by nameFormat (one %03d) and numbered from 0; "Docs" and
// "Other" hold a "Note.txt" each that opens with its folder's name, and the root a
// README.TXT. false when the script fails.
bool MakeFolderImage(const std::filesystem::path& scratch, const char* nameFormat, int count, u32 clusterSectors,
                     std::filesystem::path* image, testsupport::NamedFiles* manyFiles);

// Where a file's directory entries lie.
struct FolderEntry {
  std::string shortName;          // as "NAME.EXT"
  u64 shortSector = 0;            // of its short entry
  std::vector<u64> partSectors;   // of its long-name parts
};

class FolderLayout {
 public:
  explicit FolderLayout(const std::filesystem::path& image);

  u32 ClusterSectors() const { return m_nClusterSectors; }
  // The sectors of the directory of the root's folder with these 11 short-name
  // bytes, in chain order; none when the root holds no such folder.
  std::vector<u64> FolderSectors(const std::string& shortName11) const;
  // The files of that folder by the name their bytes open with.
  std::map<std::string, FolderEntry> FolderFiles(const std::string& shortName11) const;
  // The image's bytes of sector.
  std::vector<u8> SectorBytes(u64 sector) const;

 private:
  u64 ClusterSector(u32 cluster) const;
  u32 Next(u32 cluster) const;
  u32 FolderCluster(const std::string& shortName11) const;

  std::filesystem::path m_Image;
  u32 m_nClusterSectors = 1;
  u32 m_nFatStart = 0;
  u64 m_nDataStart = 0;
  u32 m_nRootCluster = 2;
};

}  // namespace fattest
