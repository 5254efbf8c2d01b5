// Compound documents written from a readable description, for the structures no tool
// writes: damaged headers, cyclic chains, oversized tables. File sector k lies at byte
// (k + 1) * S; sector 0 holds the SAT unless a test says otherwise.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Ostrel/Engines/EngineHarness.h"

namespace enginetest {

constexpr int32_t kFreeSect = -1;
constexpr int32_t kEndOfChain = -2;
constexpr int32_t kSatSect = -3;

class CompoundBuilder {
 public:
  // A header that passes every check: one SAT sector (file sector 0), the directory at
  // file sector 1, no SSAT, no MSAT sectors.
  explicit CompoundBuilder(uint16_t sectorShift = 9, uint32_t sectors = 4) : m_Shift(sectorShift) {
    const uint32_t s = SectorSize();
    bytes.assign((uint64_t{sectors} + 1) * s < 512 ? 512 : (uint64_t{sectors} + 1) * s, 0);
    const uint8_t signature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    std::copy(signature, signature + 8, bytes.begin());
    PutU16(bytes, 24, 0x3E);
    PutU16(bytes, 26, 3);
    PutU16(bytes, 28, 0xFFFE);
    PutU16(bytes, 30, sectorShift);
    PutU16(bytes, 32, 6);
    PutU32(bytes, 44, 1);
    PutU32(bytes, 48, 1);
    PutU32(bytes, 60, static_cast<uint32_t>(kEndOfChain));
    PutU32(bytes, 68, static_cast<uint32_t>(kEndOfChain));
    for (int i = 0; i < 109; ++i) PutU32(bytes, 76 + 4 * static_cast<uint64_t>(i), static_cast<uint32_t>(kFreeSect));
    PutU32(bytes, 76, 0);
    for (uint32_t k = 0; k < s / 4; ++k) Sat(k, kFreeSect);
    Sat(0, kSatSect);
  }

  uint32_t SectorSize() const { return 1u << m_Shift; }
  uint64_t SectorOffset(uint32_t sector) const { return (uint64_t{sector} + 1) * SectorSize(); }

  CompoundBuilder& Header16(uint64_t at, uint16_t value) {
    PutU16(bytes, at, value);
    return *this;
  }
  CompoundBuilder& Header32(uint64_t at, uint32_t value) {
    PutU32(bytes, at, value);
    return *this;
  }
  // Entry k of the SAT held in file sector 0.
  CompoundBuilder& Sat(uint32_t k, int32_t next) {
    PutU32(bytes, SectorOffset(0) + 4 * uint64_t{k}, static_cast<uint32_t>(next));
    return *this;
  }
  // Writes a 32-bit entry j of file sector k (MSAT, SSAT or SAT sectors elsewhere).
  CompoundBuilder& Word(uint32_t sector, uint32_t j, int32_t value) {
    PutU32(bytes, SectorOffset(sector) + 4 * uint64_t{j}, static_cast<uint32_t>(value));
    return *this;
  }
  // Directory entry slot of file sector `sector`.
  CompoundBuilder& Entry(uint32_t sector, uint32_t slot, const std::u16string& name, uint8_t type, uint32_t start,
                         uint32_t size, uint8_t colour = 1) {
    const uint64_t at = SectorOffset(sector) + 128 * uint64_t{slot};
    for (size_t i = 0; i < name.size(); ++i) PutU16(bytes, at + 2 * i, name[i]);
    PutU16(bytes, at + 64, static_cast<uint16_t>(2 * (name.size() + 1)));
    bytes[at + 66] = type;
    bytes[at + 67] = colour;
    PutU32(bytes, at + 116, start);
    PutU32(bytes, at + 120, size);
    return *this;
  }
  // Root, WordDocument and both summary streams in directory sector 1, with streams
  // of the given sizes (their data is not needed by the engine).
  CompoundBuilder& WordDirectory(uint32_t streamSize = 0) {
    Sat(1, kEndOfChain);
    Entry(1, 0, u"Root Entry", 5, static_cast<uint32_t>(kEndOfChain), 0);
    Entry(1, 1, u"WordDocument", 2, static_cast<uint32_t>(kEndOfChain), streamSize);
    Entry(1, 2, u"\x05SummaryInformation", 2, static_cast<uint32_t>(kEndOfChain), streamSize);
    Entry(1, 3,
          u"\x05"
          u"DocumentSummaryInformation",
          2, static_cast<uint32_t>(kEndOfChain), streamSize);
    return *this;
  }

  std::vector<uint8_t> bytes;

 private:
  uint16_t m_Shift;
};

}  // namespace enginetest
