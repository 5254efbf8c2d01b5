// The streaming recognisers over genuine files: tests/fixtures/make_raw_samples.sh makes
// samples of every type with real tools (or, where no tool writes the format, from its
// public layout), lays them at sector starts among filler and lists them in a manifest.
// Each type, made through the plug-in's factory, must report exactly its own samples as
// the manifest expects, in blocks of any size, and the reported extents must hold the
// samples byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Factory/KRawFileTypeFactory.h"
#include "Ostrel/Recognisers/RecogniserHarness.h"
#include "support/TestSupport.h"

namespace recogtest {
namespace {

constexpr uint32_t kSector = 2048;

struct Sample {
  std::string type;
  std::string file;
  uint64_t start;
  int64_t size;
  std::string expect;
};

class RawSampleImage : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!testsupport::HaveTools({"convert", "icotool", "ffmpeg", "zip", "gcab", "python3"})) return;
    dir_ = new testsupport::ScratchDir();
    const std::string script = testsupport::FixturePath("make_raw_samples.sh").string();
    if (testsupport::RunCommand("'" + script + "' '" + dir_->path().string() + "' >/dev/null") != 0) return;
    image_ = testsupport::ReadWholeFile(dir_->path() / "raw.img");
    std::ifstream manifest(dir_->path() / "manifest.tsv");
    std::string line;
    while (std::getline(manifest, line)) {
      std::istringstream fields(line);
      Sample s;
      fields >> s.type >> s.file >> s.start >> s.size >> s.expect;
      samples_.push_back(s);
    }
  }

  // Everything goes back as it was, so that a second run in the same process
  // (--gtest_repeat) makes and reads the samples afresh.
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
    image_.clear();
    samples_.clear();
  }

  void SetUp() override {
    if (samples_.empty()) ORVANE_SKIP_WITHOUT_TOOLS("sample tools missing (imagemagick, icoutils, ffmpeg, zip, gcab)");
  }

  // What a type must report over the whole image, from the manifest.
  static std::vector<RawFoundFile> Expected(const std::string& type) {
    std::vector<RawFoundFile> out;
    for (size_t i = 0; i < samples_.size(); ++i) {
      const Sample& s = samples_[i];
      if (s.type != type) continue;
      if (s.expect == "exact") out.push_back({s.start, s.size});
      if (s.expect == "open") out.push_back({s.start, 0});
      if (s.expect == "next") {
        for (size_t j = i + 1; j < samples_.size(); ++j) {
          if (samples_[j].type == type) {
            out.push_back({s.start, int64_t(samples_[j].start - s.start) * kSector});
            break;
          }
        }
      }
    }
    return out;
  }

  static testsupport::ScratchDir* dir_;
  static std::vector<uint8_t> image_;
  static std::vector<Sample> samples_;
};

testsupport::ScratchDir* RawSampleImage::dir_ = nullptr;
std::vector<uint8_t> RawSampleImage::image_;
std::vector<Sample> RawSampleImage::samples_;

std::string ExtensionOf(IRawFileType* type) {
  char buffer[260] = {};
  type->GetExtension(buffer, sizeof(buffer));
  return buffer;
}

// One test, so that the samples are made once per run.
TEST_F(RawSampleImage, EveryTypeReportsAndRecoversItsOwnSamples) {
  std::map<std::string, int> typesSeen;
  for (const Sample& s : samples_) typesSeen[s.type] = 0;
  ASSERT_EQ(typesSeen.size(), 26u);

  KRawFileTypeFactory factory;
  MemoryVolume volume(&image_);
  std::map<std::string, std::vector<RawFoundFile>> reported;
  const auto sectors = static_cast<int32_t>(image_.size() / kSector);
  for (int32_t index = 0; index < factory.GetCount(); ++index) {
    TypeHandle type(factory.CreateFileType(index));
    ASSERT_TRUE(type);
    const std::string ext = ExtensionOf(type.get());
    if (!typesSeen.count(ext)) continue;
    ++typesSeen[ext];
    const std::vector<RawFoundFile> expected = Expected(ext);
    for (int32_t block : {1, 3, 16, sectors}) {
      SCOPED_TRACE(ext + " in blocks of " + std::to_string(block));
      type->Initiate();
      type->BeginScan();
      reported[ext] = ScanImage(type.get(), image_, kSector, block, 0, &volume);
      EXPECT_EQ(reported[ext], expected);
      type->EndScan();
    }
  }
  for (const auto& [ext, count] : typesSeen) EXPECT_EQ(count, 1) << ext << " is not offered exactly once";
  // The streaming recognisers look only at the blocks they are handed.
  EXPECT_EQ(volume.reads, 0);

  // Every exactly sized report, read back from the image, is its sample byte for byte.
  int recovered = 0;
  for (const Sample& s : samples_) {
    if (s.expect != "exact") continue;
    SCOPED_TRACE(s.file);
    const std::vector<uint8_t> original = testsupport::ReadWholeFile(dir_->path() / "samples" / s.file);
    const std::vector<RawFoundFile>& files = reported[s.type];
    const auto it =
        std::find_if(files.begin(), files.end(), [&](const RawFoundFile& f) { return f.startSector == s.start; });
    ASSERT_NE(it, files.end());
    ASSERT_EQ(uint64_t(it->size), original.size());
    const uint64_t from = it->startSector * kSector;
    ASSERT_LE(from + original.size(), image_.size());
    EXPECT_TRUE(std::equal(original.begin(), original.end(), image_.begin() + int64_t(from)));
    ++recovered;
  }
  EXPECT_EQ(recovered, 26);
}

}  // namespace
}  // namespace recogtest
