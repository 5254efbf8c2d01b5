// What holds for every streaming recogniser over any bytes: reports in sector order,
// inside the scanned range, and sized either 0 (open-size types only) or between the
// type's threshold and its maximum; no read outside the block (the sanitizer build
// checks that). The bytes are pseudo-random, with the types' signatures planted at
// sector starts so that their size fields hold arbitrary values.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "Factory/KRawFileTypeFactory.h"
#include "Ostrel/Recognisers/RecogniserHarness.h"
#include "Recognisers/KStreamingFileType.h"
#include "support/TestSupport.h"

namespace recogtest {
namespace {

using namespace std::string_view_literals;

struct Plant {
  uint32_t offset;
  std::string_view bytes;
};

// Signatures of the streaming types, so that random sectors turn into headers.
const std::vector<std::vector<Plant>>& Signatures() {
  static const std::vector<std::vector<Plant>> plants = {
      {{0, "RIFF"}, {8, "AVI LIST"}}, {{0, "RIFF"}, {8, "WAVEfmt "}}, {{0, "RIFF"}, {8, "CDRAvrsn"}},
      {{0, "BM"}, {6, "\0\0\0\0"sv}, {14, "\x28\0\0\0"sv}}, {{0, "MSCF\0\0\0\0"sv}}, {{0, "\x07\x20MM"}},
      {{0, "FUJIFILM"}}, {{0, "DSC-Image"}}, {{0, "FOVb"}}, {{0, "gimp xcf file"}},
      {{0, "\0\0\2\0\1\0\x20\x20"sv}}, {{0, "\0\0\1\0\1\0\x20\x20"sv}},
      {{0, "\xCF\xAD\x12\xFE\xC5\xFD\x74\x6F\x66\xE3\xD1\x11\x9A\x4E\0\xC0"sv}},
      {{0, "AC1015\0\0\0\0\0"sv}}, {{0, "\1\0\0\0"sv}, {40, " EMF"}}, {{0, "\x3F\x5F\x03\0"sv}},
      {{0, "\0MRM"sv}, {8, "\0PRD"sv}}, {{0, "\x0A\x05\x01"}}, {{0, "%PDF-1.4 /L "}},
      {{0, "\x89PNG\r\n\x1A\n"}}, {{0, "!BDN"}}, {{0, "Rar!\x1A\x07\0\xCF"sv}}, {{0, "FWS"}},
      {{0, "\xD7\xCD\xC6\x9A"}}, {{0, "PK\x03\x04\x0A\0\0\0"sv}},
      {{0, "ITSF"}, {24, "\x10\xFD\x01\x7C\xAA\x7B\xD0\x11\x9E\x0C\0\xA0\xC9\x22\xE6\xEC"sv},
       {40, "\x11\xFD\x01\x7C\xAA\x7B\xD0\x11\x9E\x0C\0\xA0\xC9\x22\xE6\xEC"sv}, {56, "\x60\0\0\0\0\0\0\0"sv},
       {0x60, "\xFE\x01\0\0"sv}},
  };
  return plants;
}

// Random sectors, about half of them starting with a planted signature and some of them
// holding end markers, so that open files get ended too.
std::vector<uint8_t> PlantedImage(uint32_t sectorSize, uint32_t sectors, uint32_t seed) {
  std::vector<uint8_t> image = testsupport::PatternBytes(size_t(sectorSize) * sectors, seed);
  const std::vector<uint8_t> choice = testsupport::PatternBytes(sectors * 3, seed + 1);
  const std::string_view markers[] = {"IEND\xAE\x42\x60\x82"sv, "%%EOF"sv, "PK\x05\x06\0\0\0\0"sv,
                                      "\xC4\x3D\x7B\0\x40\x07\0"sv, "\xFC\xFC\xCC\xFC\xFC\xDC\xFC\xFC"sv,
                                      "\x2B\x84\xDE\x31\xD7\x6C\x60\x40\xAC\xDB\xBF\xF6\xED\xC3\x55\xFE"sv};
  for (uint32_t i = 0; i < sectors; ++i) {
    uint8_t* sector = image.data() + size_t(i) * sectorSize;
    if (choice[3 * i] & 1) {
      for (const Plant& p : Signatures()[choice[3 * i + 1] % Signatures().size()]) {
        if (p.offset + p.bytes.size() <= sectorSize) std::copy(p.bytes.begin(), p.bytes.end(), sector + p.offset);
      }
    }
    const std::string_view marker = markers[choice[3 * i + 2] % std::size(markers)];
    const uint32_t at = (uint32_t(choice[3 * i + 2]) * 37) % sectorSize;
    if ((choice[3 * i + 2] & 3) == 0 && at + marker.size() <= sectorSize)
      std::copy(marker.begin(), marker.end(), sector + at);
  }
  return image;
}

std::string ExtensionOf(IRawFileType* type) {
  char buffer[260] = {};
  type->GetExtension(buffer, sizeof(buffer));
  return buffer;
}

TEST(StreamingInvariants, ReportsStayInOrderAndWithinTheirLimits) {
  const std::set<std::string> openSize = {"cam", "raf", "rdc", "x3f", "xcf"};
  struct Image {
    uint32_t sectorSize;
    uint32_t seed;
    std::vector<uint8_t> bytes;
  };
  const uint32_t sectors = 64;
  std::vector<Image> images;
  for (uint32_t sectorSize : {1u, 7u, 17u, 100u, 255u, 512u, 2048u})
    for (uint32_t seed = 1; seed <= 6; ++seed)
      images.push_back({sectorSize, seed, PlantedImage(sectorSize, sectors, seed * 7919 + sectorSize)});

  KRawFileTypeFactory factory;
  int streaming = 0;
  size_t reports = 0;
  for (int32_t index = 0; index < factory.GetCount(); ++index) {
    TypeHandle type(factory.CreateFileType(index));
    auto* scheme = dynamic_cast<KStreamingFileType*>(type.get());
    if (!scheme) continue;
    ++streaming;
    const std::string ext = ExtensionOf(type.get());
    for (const Image& image : images) {
      SCOPED_TRACE(ext + " sectors of " + std::to_string(image.sectorSize) + " seed " + std::to_string(image.seed));
      type->BeginScan();
      const int64_t maximum = scheme->GetMaxFileSize();
      const std::vector<RawFoundFile> found =
          ScanImage(type.get(), image.bytes, image.sectorSize, int32_t(image.seed * 3), 500);
      type->EndScan();
      uint64_t previous = 0;
      for (const RawFoundFile& f : found) {
        EXPECT_GE(f.startSector, 500u);
        EXPECT_LT(f.startSector, 500u + sectors);
        EXPECT_GE(f.startSector, previous);
        previous = f.startSector;
        if (openSize.count(ext)) {
          EXPECT_EQ(f.size, 0);
        } else {
          EXPECT_GE(f.size, std::max<int64_t>(scheme->GetThreshold(), 1));
          EXPECT_LE(f.size, maximum);
        }
      }
      reports += found.size();
    }
  }
  // The 26 types of the streaming table, and any recogniser built on the scheme since.
  EXPECT_GE(streaming, 26);
  EXPECT_GT(reports, 200u);  // the planted headers were found, not refused wholesale
}

}  // namespace
}  // namespace recogtest
