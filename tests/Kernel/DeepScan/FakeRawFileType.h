// A recogniser for the Deep Scan tests: it reports files at given sectors with given
// sizes (0 leaves the size open), each in the block that holds the sector it is to be
// reported at, and notes what the reader hands it.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "IRawFileType.h"
#include "Kernel/Base/Types.h"

namespace deepscantest {

class FakeRawFileType final : public IRawFileType {
 public:
  enum class Limits { kUnwritten, kWritten, kRefused };

  struct Block {
    u64 firstSector;
    i32 sectorCount;
    u32 sectorSize;
    bool dataMatchesVolume;
  };

  FakeRawFileType(std::string extension, std::string description, std::vector<std::string>* log = nullptr)
      : m_Extension(std::move(extension)), m_Description(std::move(description)), m_pLog(log) {}

  // A file at start, reported in the block holding reportAt (a streaming recogniser
  // reports a file only in the block where it ends).
  void AddHit(u64 start, i64 size) { AddHit(start, size, start); }
  void AddHit(u64 start, i64 size, u64 reportAt) { m_Hits.push_back({start, size, reportAt}); }
  void SetLimits(i64 minimum, i64 maximum) {
    m_Limits = Limits::kWritten;
    m_Bounds = RawSizeLimits{minimum, maximum};
  }
  void RefuseLimits() { m_Limits = Limits::kRefused; }

  int beginScans = 0;
  int endScans = 0;
  int releases = 0;
  int limitQueries = 0;
  std::vector<Block> blocks;

  int32_t Initiate() noexcept override { return 1; }
  void GetDescription(char* buffer, int32_t size) noexcept override { Copy(m_Description, buffer, size); }
  void GetExtension(char* buffer, int32_t size) noexcept override { Copy(m_Extension, buffer, size); }
  int32_t BeginScan() noexcept override {
    ++beginScans;
    return 1;
  }
  int32_t EndScan() noexcept override {
    ++endScans;
    return 1;
  }
  int32_t ScanThisFileType(const RawScanBlock* block, IRawFoundFileSink* sink) noexcept override {
    if (m_pLog) m_pLog->push_back(m_Extension + "@" + std::to_string(block->firstSector));
    blocks.push_back({block->firstSector, block->sectorCount, block->sectorSize, DataMatchesVolume(*block)});
    const u64 end = block->firstSector + static_cast<u64>(block->sectorCount);
    for (const Hit& hit : m_Hits) {
      if (hit.reportAt < block->firstSector || hit.reportAt >= end) continue;
      // The shared engines pass a longer record; the host reads its leading part.
      RawKindedFoundFile found{};
      found.startSector = hit.start;
      found.size = hit.size;
      found.kind = 7;
      sink->AddFoundFile(&found);
    }
    return 0;
  }
  int64_t SetMaxFileSize(int64_t max) noexcept override { return max; }
  int32_t Reserved7(int32_t) noexcept override { return 0; }
  void Release() noexcept override { ++releases; }
  int32_t Reserved9(int32_t) noexcept override { return 0; }
  int32_t GetSizeLimits(int32_t flags, void* out, int32_t size) noexcept override {
    ++limitQueries;
    switch (m_Limits) {
      case Limits::kUnwritten:
        return 0;
      case Limits::kRefused:
        return 1627;
      case Limits::kWritten:
        if (flags != 0 || size != 16 || !out) return 1627;
        std::memcpy(out, &m_Bounds, sizeof(m_Bounds));
        return 0;
    }
    return 1627;
  }

 private:
  struct Hit {
    u64 start;
    i64 size;
    u64 reportAt;
  };

  static void Copy(const std::string& text, char* buffer, int32_t size) {
    if (!buffer || size <= 0) return;
    const size_t n = std::min(text.size(), static_cast<size_t>(size) - 1);
    std::memcpy(buffer, text.data(), n);
    std::memset(buffer + n, 0, static_cast<size_t>(size) - 1 - n);
  }

  static bool DataMatchesVolume(const RawScanBlock& block) {
    if (!block.volume || !block.data || block.sectorCount <= 0) return false;
    std::vector<u8> read(static_cast<size_t>(block.sectorCount) * kRawVolumeSectorBytes);
    if (block.volume->ReadSectors(block.firstSector, read.data(), static_cast<u32>(block.sectorCount)) != 0) {
      return false;
    }
    return std::memcmp(read.data(), block.data, read.size()) == 0;
  }

  std::string m_Extension;
  std::string m_Description;
  std::vector<std::string>* m_pLog;
  std::vector<Hit> m_Hits;
  Limits m_Limits = Limits::kUnwritten;
  RawSizeLimits m_Bounds{0, 0};
};

}  // namespace deepscantest
