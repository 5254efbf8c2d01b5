// Each engine's signature planted at sector starts over pseudo-random bytes, so that
// every field the engines trust holds garbage: whatever is reported starts at a planted
// sector and stays within its type's maximum, and the reads stay bounded.
#include <gtest/gtest.h>

#include <string>

#include "Ostrel/Engines/EngineHarness.h"
#include "Ostrel/Engines/EngineTypes.h"

namespace enginetest {
namespace {

struct Signature {
  std::string bytes;
  uint32_t offset;
};

const Signature kSignatures[] = {
    {std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8), 0},
    {std::string("II\x2A\x00", 4), 0},
    {std::string("MM\x00\x2A", 4), 0},
    {std::string("IIRO", 4), 0},
    {std::string("\x30\x26\xB2\x75\x8E\x66\xCF\x11\xA6\xD9\x00\xAA\x00\x62\xCE\x6C", 16), 0},
    {std::string("PK\x03\x04\x14\x00\x06\x00", 8), 0},
    {std::string("PK\x03\x04\x14\x00\x00\x00", 8), 0},
};

int64_t MaximumOf(EngineType type) {
  if (type <= kORF) return 0x2000000;
  if (type >= kDOCX) return 0x1400000;
  return 0x7FFFFFFF;
}

TEST(PlantedSignatures, GarbageBehindASignatureNeverLeadsOutOfBounds) {
  constexpr uint64_t kSectors = 96;
  for (uint32_t seed = 1; seed <= 12; ++seed) {
    Medium medium(kSectors, seed);
    std::vector<uint64_t> planted;
    for (uint64_t sector = 0; sector < kSectors; sector += 3) {
      const Signature& signature = kSignatures[(sector / 3 + seed) % std::size(kSignatures)];
      PutText(medium.bytes(), sector * kSector + signature.offset, signature.bytes);
      // Some with the fields the engines check first made plausible.
      if (seed % 2 == 0 && signature.bytes[0] == '\xD0') {
        PutU16(medium.bytes(), sector * kSector + 24, 0x3E);
        PutU16(medium.bytes(), sector * kSector + 26, 3);
        PutU16(medium.bytes(), sector * kSector + 28, 0xFFFE);
        PutU16(medium.bytes(), sector * kSector + 30, static_cast<uint16_t>(7 + seed % 6));
        PutU16(medium.bytes(), sector * kSector + 32, 6);
        PutU32(medium.bytes(), sector * kSector + 72, 0);
      }
      if (seed % 2 == 0 && signature.bytes == "IIRO") PutText(medium.bytes(), sector * kSector + 600, "OLYMPUS");
      planted.push_back(sector);
    }
    EngineTypes types;
    CountingVolume volume(&medium.bytes());
    const ScanResult result = DeepScan(types.All(), medium, 16, &volume);
    for (size_t t = 0; t < kEngineTypeCount; ++t) {
      for (const Found& found : result.perType[t]) {
        EXPECT_TRUE(std::count(planted.begin(), planted.end(), found.start)) << seed << " " << t;
        EXPECT_GE(found.size, 0) << seed << " " << t;
        EXPECT_LE(found.size, MaximumOf(static_cast<EngineType>(t))) << seed << " " << t;
      }
    }
    // Tables and chains are capped: a few MiB per candidate at most, never gigabytes.
    EXPECT_LT(volume.bytesRead, 64ull << 20) << seed;
  }
}

}  // namespace
}  // namespace enginetest
