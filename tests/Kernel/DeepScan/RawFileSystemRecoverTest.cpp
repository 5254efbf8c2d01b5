// Writing out and opening what the Deep Scan found, byte for byte against the medium.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "FakeRawFileType.h"
#include "platform/Win32Error.h"
#include "Kernel/DeepScan/KRawFileSystem.h"
#include "Kernel/Stream/IFileStream.h"
#include "Kernel/support/MemoryVolume.h"
#include "Kernel/support/SpyProgress.h"
#include "RawScanPass.h"
#include "RawTypeRegistration.h"
#include "support/TestSupport.h"

namespace deepscantest {
namespace {

using testsupport::MemoryVolume;

// Takes the whole stream in one Read, so a stream that stops short at a chunk boundary fails on
// done.
std::vector<u8> ReadStream(IFileStream* stream) {
  u64 size = 0;
  stream->GetSize(&size);
  std::vector<u8> bytes(size);
  u64 done = 0;
  EXPECT_EQ(stream->Read(bytes.data(), size, &done), kStreamSuccess);
  EXPECT_EQ(done, size);
  return bytes;
}

class RawFileSystemRecover : public ::testing::Test {
 protected:
  // A 200-sector medium: a small file, a size-open file ended by the next file, a file
  // that spans chunks, and a size-open file that runs to the end of the medium.
  RawFileSystemRecover()
      : m_Volume(testsupport::PatternBytes(200 * MemoryVolume::kSectorBytes, 11)),
        m_Jpeg("jpg", "JPEG Graphics file"),
        m_Zip("zip", "ZIP file") {
    m_Jpeg.AddHit(3, 5000);
    // Open size: the next file starts at sector 50, so this one becomes 30 sectors, 61440 bytes.
    m_Jpeg.AddHit(20, 0);
    // 40000 bytes take up sectors 50 to 69, across the 16-sector chunks at 48 and 64. The report
    // comes at 70, in the second of them.
    m_Zip.AddHit(50, 40000, 70);
    m_Jpeg.AddHit(190, 0);
    m_pRegistration = std::make_unique<RawTypeRegistration>(std::vector<FakeRawFileType*>{&m_Jpeg, &m_Zip});
    m_pReader = std::make_unique<KRawFileSystem>();
    RunPass(*m_pReader, m_Volume);
  }
  ~RawFileSystemRecover() override {
    // The reader's registry handle goes first, then the registration's. Both go in the destructor
    // body, while the recognisers are still alive to be released.
    m_pReader.reset();
    m_pRegistration.reset();
  }

  FileNode* Hit(const char* name) {
    for (FileNode* node : HitNodes(*m_pReader)) {
      if (std::string(node->name) == name) return node;
    }
    // ADD_FAILURE doesn't end the test, so callers must check for null before using the node.
    ADD_FAILURE() << name << " not found";
    return nullptr;
  }

  MemoryVolume m_Volume;
  FakeRawFileType m_Jpeg;
  FakeRawFileType m_Zip;
  std::unique_ptr<RawTypeRegistration> m_pRegistration;
  std::unique_ptr<KRawFileSystem> m_pReader;
  testsupport::ScratchDir m_Dir;
};

TEST_F(RawFileSystemRecover, WritesAndOpensEveryFoundFileByteForByte) {
  const struct {
    const char* name;
    i64 size;
  } files[] = {
      {"Recoverd_jpg_file(1).jpg", 5000},
      {"Recoverd_jpg_file(2).jpg", 30 * 2048},
      {"Recoverd_zip_file(1).zip", 40000},
      {"Recoverd_jpg_file(3).jpg", 10 * 2048},
  };
  for (const auto& file : files) {
    SCOPED_TRACE(file.name);
    FileNode* node = Hit(file.name);
    ASSERT_NE(node, nullptr);
    ASSERT_EQ(node->size, file.size);
    // For a found file timeOrStart holds the start sector, not a time.
    const std::vector<u8> expected = m_Volume.BytesAt(node->timeOrStart, node->size);

    std::string path = (m_Dir / file.name).string();
    ASSERT_EQ(m_pReader->RecoverFile(node, &path), 0);
    EXPECT_EQ(testsupport::ReadWholeFile(path), expected);

    // The caller owns the stream that OpenFile returns.
    std::unique_ptr<IFileStream> stream(m_pReader->OpenFile(node));
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(ReadStream(stream.get()), expected);
  }
}

TEST_F(RawFileSystemRecover, NeverOverwritesAndRefusesWhatIsNoFile) {
  FileNode* node = Hit("Recoverd_jpg_file(1).jpg");
  ASSERT_NE(node, nullptr);
  std::string path = (m_Dir / "taken.jpg").string();
  testsupport::WriteWholeFile(path, std::string("keep me"));
  EXPECT_EQ(m_pReader->RecoverFile(node, &path), platform::kErrorFileExists);
  EXPECT_EQ(testsupport::ReadWholeFile(path), std::vector<u8>({'k', 'e', 'e', 'p', ' ', 'm', 'e'}));

  std::string other = (m_Dir / "lost").string();
  // Entry 1 is the Lost Files folder, which has no content on the medium to write or open.
  EXPECT_EQ(m_pReader->RecoverFile(m_pReader->GetNodeTable().GetAt(1), &other), platform::kErrorInvalidParameter);
  EXPECT_EQ(m_pReader->OpenFile(m_pReader->GetNodeTable().GetAt(1)), nullptr);
  EXPECT_FALSE(std::filesystem::exists(other));

  // Recovery reads the medium again, so without a volume even a found file is refused, and no
  // target file is left behind.
  m_pReader->SetVolume(nullptr);
  EXPECT_EQ(m_pReader->RecoverFile(node, &other), platform::kErrorInvalidParameter);
  EXPECT_EQ(m_pReader->OpenFile(node), nullptr);
  EXPECT_FALSE(std::filesystem::exists(other));
}

// Cancel is asked before each chunk is written, so the call number decides how much reaches the
// disk: at call 2 one chunk, 32768 of the 40000 bytes, and at call 1 nothing.
TEST_F(RawFileSystemRecover, ACancelStopsTheWriteAndLeavesThePartialFile) {
  FileNode* node = Hit("Recoverd_zip_file(1).zip");
  ASSERT_NE(node, nullptr);
  testsupport::SpyProgress progress;

  progress.cancelAtCall = 2;  // after the first chunk of 16 sectors
  m_pReader->SetProgress(&progress);
  std::string path = (m_Dir / "part.zip").string();
  EXPECT_EQ(m_pReader->RecoverFile(node, &path), platform::kErrorCancelled);
  const std::vector<u8> whole = m_Volume.BytesAt(node->timeOrStart, node->size);
  EXPECT_EQ(testsupport::ReadWholeFile(path), std::vector<u8>(whole.begin(), whole.begin() + 16 * 2048));

  // The spy keeps counting from one recovery to the next, so it is set back to make call 1 the
  // first check of the second run.
  progress.cancelChecks = 0;
  progress.cancelAtCall = 1;
  std::string empty = (m_Dir / "empty.zip").string();
  EXPECT_EQ(m_pReader->RecoverFile(node, &empty), platform::kErrorCancelled);
  EXPECT_TRUE(testsupport::ReadWholeFile(empty).empty());
  // The spy is a local and the reader outlives it, so the pointer must be taken back.
  m_pReader->SetProgress(nullptr);
}

}  // namespace
}  // namespace deepscantest
