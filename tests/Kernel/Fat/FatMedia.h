// The FAT media made by tests/fixtures/make_fat_images.sh from files staged here,
// and the table of what each holds. The media are made once per build folder (test
// processes share them under a lock) and reused while the script and the table stay
// the same.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "Kernel/Base/Types.h"

namespace fattest {

struct FatMediaFile {
  enum State { kExisting, kDeleted, kFragmented };
  std::string path;  // in the FAT32 image, from its root, '/' between names
  u32 size;
  State state;
};

class FatMedia {
 public:
  // The media, made when missing; empty paths (Ready() false) when the tools are
  // missing or the script failed.
  static const FatMedia& Get();

  bool Ready() const { return m_bReady; }
  const std::string& Problem() const { return m_Problem; }
  std::filesystem::path Fat32() const { return m_Dir / "fat32.img"; }
  std::filesystem::path Fat16() const { return m_Dir / "fat16.img"; }
  std::filesystem::path Fat12() const { return m_Dir / "fat12.img"; }

  // Every file written to the FAT32 image, deleted ones included.
  const std::vector<FatMediaFile>& Files() const { return m_Files; }
  const FatMediaFile* Find(const std::string& path) const;
  // The bytes copied in for a file of Files().
  std::vector<u8> SourceBytes(const FatMediaFile& file) const;

 private:
  FatMedia();
  bool Make();

  std::filesystem::path m_Dir;
  std::vector<FatMediaFile> m_Files;
  bool m_bReady = false;
  std::string m_Problem;
};

}  // namespace fattest
