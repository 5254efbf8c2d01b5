// Files whose data lies in several runs, as UDF writers record large files (runs of
// at most 1 GiB, a 30-bit length in whole blocks): images from the fixture generator
// whose runs are short and whose descriptors continue in allocation extent
// descriptors, listed by both scans and every file saved whole; and a sparse image
// (it costs no disk) holding a file of 4.5 GiB in five runs whose descriptors also
// continue in such descriptors, listed at its whole size with the bytes at every seam
// between runs read right through its stream, without the whole file being written.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "Kernel/FileNode/FileNode.h"
#include "Kernel/FileTree/FileTree.h"
#include "Kernel/Stream/IFileStream.h"
#include "Kernel/Udf/KUdfFileSystem.h"
#include "Kernel/Udf/UdfTestSupport.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ScratchDir;
using testsupport::TestImageVolume;
using Bytes = std::vector<u8>;

struct Row {
  const char* options;
  // A file of the sample tree whose descriptors must continue in descriptors of
  // their own blocks, and how many such blocks.
  const char* continued;
  size_t aedBlocks;
};

// big.dat holds 70000 bytes: 9 runs of 8 KiB (2 per block of descriptors: 4 more
// blocks), or 18 of 4 KiB (3 per block: 5 more).
const Row kRows[] = {
    {"--vat none --max-extent 8192 --aed 2", "sub/deeper/big.dat", 4},
    {"--vat 200 --efe --max-extent 4096 --aed 3", "sub/deeper/big.dat", 5},
};

void PrintTo(const Row& row, std::ostream* out) { *out << row.options; }

class UdfManyExtents : public ::testing::TestWithParam<std::tuple<Row, bool>> {};

TEST_P(UdfManyExtents, EveryFileIsSavedWhole) {
  const auto& [row, fullScan] = GetParam();
  const fs::path image = udftest::SharedGeneratedImage(row.options);
  ASSERT_FALSE(image.empty());
  const std::vector<udftest::ManifestLine> manifest = udftest::ReadManifest(image);
  EXPECT_EQ(udftest::ManifestSectors(manifest, "aed", row.continued).size(), row.aedBlocks);

  TestImageVolume volume(image.string());
  KUdfFileSystem reader;
  ASSERT_EQ(udftest::ListImage(&reader, &volume, fullScan), 0);
  KFileTree tree;
  ASSERT_EQ(reader.BuildTree(&tree), 0);
  ScratchDir out;
  const std::string prefix = fullScan ? "$Root1/" : "";
  std::map<std::string, Bytes> saved;
  for (const auto& [path, bytes] : udftest::RecoverTree(&reader, tree, out.path())) {
    if (path.rfind(prefix, 0) == 0) saved[path.substr(prefix.size())] = bytes;
  }
  for (const auto& [path, bytes] : udftest::SampleTree().files) {
    if (bytes.empty()) continue;
    ASSERT_TRUE(saved.count(path)) << path;
    EXPECT_TRUE(saved.at(path) == bytes) << path;
  }
  FileNode* big = udftest::TreeFiles(tree).at(prefix + row.continued);
  EXPECT_TRUE(udftest::ReadThroughStream(&reader, big, 5000) == udftest::SampleTree().files.at(row.continued));
  tree.Clear();
}

INSTANTIATE_TEST_SUITE_P(Images, UdfManyExtents, ::testing::Combine(::testing::ValuesIn(kRows), ::testing::Bool()),
                         [](const testing::TestParamInfo<std::tuple<Row, bool>>& info) {
                           const std::string options = std::get<0>(info.param).options;
                           return std::string(options.find("efe") != std::string::npos ? "LongAds" : "ShortAds") +
                                  (std::get<1>(info.param) ? "Full" : "Quick");
                         });

// The generator's huge.bin: 4,718,592,000 bytes in runs of 0x3FFFF800 bytes, zeros but
// for "run %05d start" and "run %05d end" (dot-padded to 16 bytes) at each end of
// each run; two descriptors in the entry and two in each block after it.
constexpr u64 kHugeSize = 4718592000ull;
constexpr u64 kRunLength = 0x3FFFF800ull;
constexpr size_t kMark = 16;

Bytes Mark(u64 run, bool start) {
  char text[32];
  std::snprintf(text, sizeof(text), start ? "run %05llu start" : "run %05llu end", static_cast<unsigned long long>(run));
  Bytes bytes(kMark, '.');
  std::memcpy(bytes.data(), text, std::strlen(text));
  return bytes;
}

TEST(UdfBeyond4GiB, AFileOfFiveRunsIsListedWholeAndReadsRightAtEverySeam) {
  ScratchDir folder;
  const fs::path image = folder / "huge.img";
  testsupport::WriteWholeFile(folder / "expected.txt", std::string("a small file beside the large one\n"));
  ASSERT_TRUE(udftest::MakeGeneratedImage(folder.path(), image,
                                          "--vat none --huge " + std::to_string(kHugeSize) + " --aed 2"));
  const std::vector<udftest::ManifestLine> manifest = udftest::ReadManifest(image);
  const size_t runs = (kHugeSize + kRunLength - 1) / kRunLength;
  ASSERT_EQ(runs, 5u);
  EXPECT_EQ(udftest::ManifestSectors(manifest, "extent", "huge.bin").size(), runs);
  EXPECT_EQ(udftest::ManifestSectors(manifest, "aed", "huge.bin").size(), 2u);

  TestImageVolume volume(image.string());
  KUdfFileSystem reader;
  reader.SetVolume(&volume);
  ASSERT_EQ(reader.BuildFileList(1), 0);
  KFileTree tree;
  ASSERT_EQ(reader.BuildTree(&tree), 0);
  const std::map<std::string, FileNode*> files = udftest::TreeFiles(tree);
  ASSERT_TRUE(files.count("huge.bin"));
  FileNode* huge = files.at("huge.bin");
  EXPECT_EQ(huge->size, static_cast<i64>(kHugeSize));
  u64 listed = 0;
  int count = 0;
  tree.CountFiles(&listed, &count);
  EXPECT_EQ(listed, kHugeSize + 34);

  std::unique_ptr<IFileStream> stream(reader.OpenFile(huge));
  ASSERT_NE(stream, nullptr);
  for (u64 run = 0; run <= runs; ++run) {
    // The 16 bytes before the seam and the 16 after it, as far as the file goes.
    const u64 seam = std::min(run * kRunLength, kHugeSize);
    Bytes expected;
    if (run > 0) expected = Mark(run - 1, false);
    if (run < runs) {
      const Bytes start = Mark(run, true);
      expected.insert(expected.end(), start.begin(), start.end());
    }
    const u64 from = run > 0 ? seam - kMark : seam;
    ASSERT_EQ(stream->Seek(kSeekFromStart, static_cast<i64>(from), nullptr), kStreamSuccess) << run;
    Bytes got(expected.size());
    u64 done = 0;
    EXPECT_EQ(stream->Read(got.data(), got.size(), &done), kStreamSuccess) << run;
    EXPECT_EQ(done, got.size()) << run;
    EXPECT_EQ(std::string(got.begin(), got.end()), std::string(expected.begin(), expected.end())) << "seam " << run;
  }

  // The small file beside it is saved whole.
  std::string path = (folder / "small.txt").string();
  ASSERT_EQ(reader.RecoverFile(files.at("small.txt"), &path), 0);
  EXPECT_EQ(testsupport::ReadWholeFile(path), testsupport::ReadWholeFile(folder / "expected.txt"));
  tree.Clear();
}

}  // namespace
