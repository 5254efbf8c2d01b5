// A volume that fails a read after writing into the buffer, as some drives and
// drivers do: the walks of both scans take nothing of what such a read left behind.
// Here the volume fails every read that touches the second sector of a folder's
// descriptors and leaves copies of another folder's first sector, sound descriptors
// that name that folder's files, where the sectors should be.

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "Kernel/FileSystem/SectorPass.h"
#include "Kernel/FileTree/FileTree.h"
#include "Kernel/Udf/KUdfFileSystem.h"
#include "Kernel/Udf/UdfTestSupport.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

class StaleBytesVolume : public testsupport::TestImageVolume {
 public:
  StaleBytesVolume(const fs::path& image, u64 failing, std::vector<u8> stale)
      : TestImageVolume(image), m_nFailing(failing), m_Stale(std::move(stale)) {}

  int ReadSectors(u64 firstSector, void* buffer, u32 count) noexcept override {
    if (m_nFailing < firstSector || m_nFailing - firstSector >= count) {
      return TestImageVolume::ReadSectors(firstSector, buffer, count);
    }
    for (u32 i = 0; i < count; ++i) {
      std::memcpy(static_cast<u8*>(buffer) + u64{i} * kSectorBytes, m_Stale.data(), kSectorBytes);
    }
    return kUnreadableResult;
  }

 private:
  u64 m_nFailing;
  std::vector<u8> m_Stale;
};

// The names of the files listed below folder ("d000/").
std::set<std::string> NamesBelow(const KFileTree& tree, const std::string& folder) {
  std::set<std::string> names;
  for (const auto& [path, node] : udftest::TreeFiles(tree)) {
    if (path.rfind(folder, 0) == 0) names.insert(path.substr(folder.size()));
  }
  return names;
}

TEST(UdfFailedRead, LeavesNothingOfTheFailedReadsBytesToTheWalks) {
  const fs::path image = udftest::SharedGeneratedImage("--vat none --synthetic 150");
  ASSERT_FALSE(image.empty());
  const auto manifest = udftest::ReadManifest(image);
  const std::vector<u64> damaged = udftest::ManifestSectors(manifest, "dirdata", "d000");
  const std::vector<u64> other = udftest::ManifestSectors(manifest, "dirdata", "d001");
  ASSERT_EQ(damaged.size(), 3u);
  ASSERT_FALSE(other.empty());
  const std::vector<u8> bytes = testsupport::ReadWholeFile(image);
  const std::set<std::string> ownNames = udftest::NamesOutside(udftest::DescriptorsFrom(bytes, damaged[0]), {});
  const std::set<std::string> staleNames = udftest::NamesOutside(udftest::DescriptorsFrom(bytes, other[0]), {});
  ASSERT_EQ(ownNames.size(), 100u);
  ASSERT_EQ(staleNames.size(), 50u);

  for (const bool full : {false, true}) {
    SCOPED_TRACE(full ? "Full Scan" : "Quick Scan");
    StaleBytesVolume volume(image, damaged[1], udftest::ReadImageSector(image, other[0]));
    KUdfFileSystem reader;
    reader.SetVolume(&volume);
    if (full) {
      // Sector by sector, so that only the failing sector escapes the sieve and the
      // rebuild reads the folder's extent through it.
      kernel::ScanWholeMedium(&volume, {&reader}, nullptr, 1);
    } else {
      reader.BuildFileList(1);
    }
    KFileTree tree;
    reader.BuildTree(&tree);
    const std::string folder = full ? "$Root1/d000/" : "d000/";
    for (const std::string& name : NamesBelow(tree, folder)) {
      EXPECT_TRUE(ownNames.count(name)) << name << " listed in d000 from the failed read's bytes";
    }
    // The other folder itself is listed in full: its descriptors would have parsed.
    EXPECT_EQ(NamesBelow(tree, full ? "$Root1/d001/" : "d001/"), staleNames);
  }
}

}  // namespace
