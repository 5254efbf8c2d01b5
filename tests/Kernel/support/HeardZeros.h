// A job's window that lets every read through and keeps what it hears of zeros: how
// many sectors came as zeros, and which of a file's own bytes were among them.
#pragma once

#include <utility>
#include <vector>

#include "Kernel/Volume/BetweenReads.h"

namespace testsupport {

struct HeardZeros : IBetweenReads {
  int BeforeDeviceRead(u64, u32) override { return 0; }
  void SectorsUnreadable(u64, u32 count, u32) override { sectors += count; }
  void FileBytesUnreadable(u64 fileOffset, u64 length) override { fileBytes.emplace_back(fileOffset, length); }

  u64 FileByteCount() const {
    u64 total = 0;
    for (const auto& heard : fileBytes) total += heard.second;
    return total;
  }

  u64 sectors = 0;
  // (file offset, length), as heard.
  std::vector<std::pair<u64, u64>> fileBytes;
};

}  // namespace testsupport
