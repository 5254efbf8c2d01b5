// What holds for every structure-walking recogniser over any bytes: reports in sector
// order, inside the scanned range, sized between the type's threshold and its maximum
// (or 0, the host's to size, for the MP4 family only); nothing read outside the block or
// the reader's buffers (the sanitizer build checks that), also when the volume fails.
// The bytes are pseudo-random with the types' signatures and end marks planted at
// sector starts, so that walks run over arbitrary lengths and counts.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "Factory/KRawFileTypeFactory.h"
#include "Ostrel/Recognisers/RecogniserHarness.h"
#include "Recognisers/KStreamingFileType.h"
#include "support/TestSupport.h"

namespace walktest {
namespace {

using namespace std::string_view_literals;
using recogtest::ScanImage;
using recogtest::TypeHandle;

const std::vector<std::string_view>& Signatures() {
  static const std::vector<std::string_view> signatures = {
      "\xFF\xD8\xFF\xE0\x00\x10JFIF\0"sv,
      "\xFF\xD8\xFF\xE1\x01\x10" "exif\0\0"sv,
      "\xFF\xD8\xFF\xE0\x00\x10JFIF\0\xFF\xC0\x00\x11"sv,
      "GIF89a"sv,
      "GIF87a\x40\0\x40\0\x80\0\0"sv,
      "8BPS\0\x01\0\0\0\0\0\0\0\x03"sv,
      "Paint Shop Pro Image File\n\x1A\0\0\0\0\0\x07\0\0\0~BK\0"sv,
      "II\x1A\0\0\0HEAPCCDR"sv,
      "ID3\x03\0"sv,
      "\xFF\xFB\x90\x44"sv,
      "\0\0\0\x14" "ftypisom\0\0\x02\0" "mp41\0\0\x01\0mdat"sv,
      "\0\0\0\x14" "ftyp3gp4\0\0\x02\0" "3gp4\0\0\0\x08" "free"sv,
      "\0\0\0\x20" "ftypM4A \0\0\0\0" "M4A mp42isom\0\0\0\0\xFF\0\0\0moov"sv,
      "<html>"sv,
      "\xFF\xFE<\0h\0t\0m\0l\0>\0"sv,
      "<?xml version=\"1.0\"?><root>"sv,
      "\xFF\xFE<\0?\0x\0m\0l\0 \0v\0e\0r\0s\0i\0o\0n\0=\0\"\0" "1\0.\0" "0\0\"\0>\0<\0r\0>\0"sv,
      "Plain text that runs on and on "sv,
  };
  return signatures;
}

const std::vector<std::string_view>& EndMarks() {
  static const std::vector<std::string_view> marks = {"\xFF\xD9"sv, ";"sv, "</html>"sv, "</root>"sv,
                                                      "Canon EOS"sv, "CRW:EOS"sv, "\x02\0\x05\x20"sv};
  return marks;
}

std::vector<uint8_t> PlantedImage(uint32_t sectorSize, uint32_t sectors, uint32_t seed) {
  std::vector<uint8_t> image = testsupport::PatternBytes(size_t(sectorSize) * sectors, seed);
  const std::vector<uint8_t> choice = testsupport::PatternBytes(sectors * 4, seed + 1);
  for (uint32_t i = 0; i < sectors; ++i) {
    uint8_t* sector = image.data() + size_t(i) * sectorSize;
    const uint8_t* c = choice.data() + 4 * i;
    if (c[0] & 1) {
      const std::string_view s = Signatures()[c[1] % Signatures().size()];
      std::copy(s.begin(), s.begin() + std::min<size_t>(s.size(), sectorSize), sector);
      // Text-like sectors now and then, so the text recogniser runs over whole sectors.
      if (s.front() == 'P' && s[1] == 'l') std::fill(sector + std::min<size_t>(s.size(), sectorSize), sector + sectorSize, 'e');
    }
    if ((c[2] & 3) == 0) {
      const std::string_view m = EndMarks()[c[3] % EndMarks().size()];
      const uint32_t at = (uint32_t(c[3]) * 37) % sectorSize;
      if (at + m.size() <= sectorSize) std::copy(m.begin(), m.end(), sector + at);
    }
  }
  return image;
}

// A volume whose every read fails, writing nothing.
class DeadVolume : public IRawScanVolume {
 public:
  int32_t ReadSectors(uint64_t, void*, uint32_t) noexcept override { return 1117; }
};

TEST(WalkInvariants, ReportsStayInOrderAndWithinTheirLimits) {
  const std::set<std::string> walkers = {"JPEG Graphics file", "JPEG Camera file", "GIF Files", "Adobe Photoshop",
                                         "Paint Shop Pro", "Canon CRW File", "MPEG Audio Layer 3",
                                         "3GP Video File", "MP4 Audio File", "MP4 Video File", "HTML file",
                                         "XML file", "text file"};
  const std::set<std::string> hostSized = {"3GP Video File", "MP4 Audio File", "MP4 Video File"};
  KRawFileTypeFactory factory;
  DeadVolume dead;
  int seen = 0;
  size_t reports = 0;
  for (int32_t index = 0; index < factory.GetCount(); ++index) {
    TypeHandle type(factory.CreateFileType(index));
    char description[260] = {};
    type->GetDescription(description, sizeof(description));
    if (!walkers.count(description)) continue;
    ++seen;
    auto* scheme = dynamic_cast<KStreamingFileType*>(type.get());
    ASSERT_NE(scheme, nullptr) << description;
    for (uint32_t sectorSize : {1u, 7u, 17u, 100u, 255u, 512u, 2048u}) {
      for (uint32_t seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE(std::string(description) + " sectors of " + std::to_string(sectorSize) + " seed " +
                     std::to_string(seed));
        const uint32_t sectors = 64;
        const std::vector<uint8_t> image = PlantedImage(sectorSize, sectors, seed * 104729 + sectorSize);
        type->BeginScan();
        const int64_t maximum = scheme->GetMaxFileSize();
        std::vector<RawFoundFile> found =
            ScanImage(type.get(), image, sectorSize, int32_t(seed * 3), 0, seed % 2 ? &dead : nullptr);
        type->EndScan();
        uint64_t previous = 0;
        for (const RawFoundFile& f : found) {
          EXPECT_LT(f.startSector, sectors);
          EXPECT_GE(f.startSector, previous);
          previous = f.startSector;
          if (f.size == 0 && hostSized.count(description)) continue;
          EXPECT_GE(f.size, scheme->GetThreshold());
          EXPECT_LE(f.size, maximum);
        }
        reports += found.size();
      }
    }
  }
  EXPECT_EQ(seen, 13);
  EXPECT_GT(reports, 50u);  // the planted headers were found, not refused wholesale
}

}  // namespace
}  // namespace walktest
