// The recognisers that walk a file's structure, over genuine files:
// tests/fixtures/make_walk_samples.sh makes samples with ImageMagick, exiftool and
// ffmpeg (and, where no tool writes the format, from its public layout), lays them at
// sector starts among filler and lists what each type should report in a manifest.
// Each type, made through the plug-in's factory, must report exactly that, in blocks of
// any size (so walks and end tags cross block ends), and every report read back from
// the image must hold its sample byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Base/KRawFileTypeBase.h"
#include "Factory/KRawFileTypeFactory.h"
#include "Ostrel/Recognisers/RecogniserHarness.h"
#include "support/TestSupport.h"

namespace recogtest {
namespace {

constexpr uint32_t kSector = 2048;

struct Sample {
  std::string key;
  std::string file;
  uint64_t start;
  int64_t size;
  std::string expect;
};

struct Expected {
  RawFoundFile found;
  const Sample* sample;
};

class WalkSampleImage : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!testsupport::HaveTools({"convert", "exiftool", "ffmpeg", "python3"})) return;
    dir_ = new testsupport::ScratchDir();
    const std::string script = testsupport::FixturePath("make_walk_samples.sh").string();
    if (testsupport::RunCommand("'" + script + "' '" + dir_->path().string() + "' >/dev/null") != 0) return;
    image_ = testsupport::ReadWholeFile(dir_->path() / "walk.img");
    std::ifstream manifest(dir_->path() / "manifest.tsv");
    for (std::string line; std::getline(manifest, line);) {
      std::istringstream fields(line);
      Sample s;
      fields >> s.key >> s.file >> s.start >> s.size >> s.expect;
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
    if (samples_.empty()) ORVANE_SKIP_WITHOUT_TOOLS("sample tools missing (imagemagick, exiftool, ffmpeg)");
  }

  // What the type of key must report, from the manifest, capped at its maximum.
  static std::vector<Expected> ExpectedFor(const std::string& key, int64_t maximum) {
    std::vector<Expected> out;
    for (size_t i = 0; i < samples_.size(); ++i) {
      const Sample& s = samples_[i];
      if (s.key != key || s.expect == "none") continue;
      int64_t size = -1;
      if (s.expect == "exact") size = s.size;
      if (s.expect.rfind("plus", 0) == 0) size = s.size + std::stoll(s.expect.substr(4));
      if (s.expect == "sectors") size = (s.size + kSector - 1) / kSector * kSector;
      if (s.expect == "next") {
        for (size_t j = i + 1; j < samples_.size() && size < 0; ++j) {
          if (samples_[j].key == key) size = int64_t(samples_[j].start - s.start) * kSector;
        }
      }
      EXPECT_GE(size, 0) << key << " " << s.file << " " << s.expect;
      out.push_back({{s.start, std::min(size, maximum)}, &s});
    }
    return out;
  }

  static testsupport::ScratchDir* dir_;
  static std::vector<uint8_t> image_;
  static std::vector<Sample> samples_;
};

testsupport::ScratchDir* WalkSampleImage::dir_ = nullptr;
std::vector<uint8_t> WalkSampleImage::image_;
std::vector<Sample> WalkSampleImage::samples_;

// The manifest's name of a type: its extension, and "exif" for the camera JPEG type,
// which shares "jpg" with the other.
std::string KeyOf(IRawFileType* type) {
  char extension[260] = {};
  char description[260] = {};
  type->GetExtension(extension, sizeof(extension));
  type->GetDescription(description, sizeof(description));
  return std::string(description) == "JPEG Camera file" ? "exif" : extension;
}

// One test, so that the samples are made once per run.
TEST_F(WalkSampleImage, EveryTypeReportsItsOwnSamplesWhole) {
  const std::set<std::string> keys = {"jpg", "exif", "gif", "psd", "psp", "crw", "mp3",
                                      "3gp", "m4a", "mp4", "htm", "xml", "txt"};
  std::map<std::string, int> offered;
  KRawFileTypeFactory factory;
  MemoryVolume volume(&image_);
  const auto sectors = static_cast<int32_t>(image_.size() / kSector);
  int compared = 0;
  for (int32_t index = 0; index < factory.GetCount(); ++index) {
    TypeHandle type(factory.CreateFileType(index));
    ASSERT_TRUE(type);
    const std::string key = KeyOf(type.get());
    if (!keys.count(key)) continue;
    ++offered[key];
    auto* base = dynamic_cast<KRawFileTypeBase*>(type.get());
    ASSERT_NE(base, nullptr) << key;
    const std::vector<Expected> expected = ExpectedFor(key, base->GetDefaultMaxFileSize());
    std::vector<RawFoundFile> wanted;
    for (const Expected& e : expected) wanted.push_back(e.found);
    EXPECT_FALSE(wanted.empty()) << key;

    for (int32_t block : {1, 3, 16, sectors}) {
      SCOPED_TRACE(key + " in blocks of " + std::to_string(block));
      type->BeginScan();
      const std::vector<RawFoundFile> reported = ScanImage(type.get(), image_, kSector, block, 0, &volume);
      type->EndScan();
      EXPECT_EQ(reported, wanted);
    }

    // What the reports cover, read back from the image, is the sample's bytes.
    for (const Expected& e : expected) {
      SCOPED_TRACE(key + " " + e.sample->file);
      const std::vector<uint8_t> original = testsupport::ReadWholeFile(dir_->path() / "samples" / e.sample->file);
      ASSERT_EQ(int64_t(original.size()), e.sample->size);
      const auto length = static_cast<size_t>(std::min<int64_t>(e.found.size, e.sample->size));
      const uint64_t from = e.found.startSector * kSector;
      ASSERT_LE(from + length, image_.size());
      EXPECT_TRUE(std::equal(original.begin(), original.begin() + int64_t(length), image_.begin() + int64_t(from)));
      ++compared;
    }
  }
  for (const std::string& key : keys) EXPECT_EQ(offered[key], 1) << key << " is not offered exactly once";
  EXPECT_GE(compared, 30);
}

}  // namespace
}  // namespace recogtest
