// An image file that fails reads over some of its sectors while the object lives, as a
// failing disk under the image would: a read that touches a bad sector fails whole.
// Counts the failed reads and keeps the sectors each asked for; each may take a set
// time, as the disk's retries do.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/Device/Emulated/ImageFile.h"
#include "support/TestSupport.h"

namespace testsupport {

class FailingImageReads {
 public:
  FailingImageReads(const std::filesystem::path& file, std::vector<BadSectors> bad, uint32_t sectorSize = 2048,
                    std::chrono::milliseconds delay = {})
      : m_File(file.lexically_normal()), m_Bad(std::move(bad)), m_nSectorSize(sectorSize), m_Delay(delay) {
    platform::emulated::SetImageReadFaultForTesting(
        [this](const std::string& path, uint64_t offset, size_t length) { return Fails(path, offset, length); });
  }
  ~FailingImageReads() { platform::emulated::SetImageReadFaultForTesting(nullptr); }
  FailingImageReads(const FailingImageReads&) = delete;
  FailingImageReads& operator=(const FailingImageReads&) = delete;

  uint64_t Failed() const { return m_nFailed; }
  // The sectors of the file each failed read asked for, in order.
  const std::vector<BadSectors>& FailedReads() const { return m_FailedReads; }

 private:
  bool Fails(const std::string& path, uint64_t offset, size_t length) {
    if (length == 0 || std::filesystem::path(path).lexically_normal() != m_File) return false;
    const uint64_t end = offset + length;
    for (const BadSectors& run : m_Bad) {
      if (offset < (run.first + run.count) * m_nSectorSize && run.first * m_nSectorSize < end) {
        ++m_nFailed;
        m_FailedReads.push_back({offset / m_nSectorSize, (end + m_nSectorSize - 1) / m_nSectorSize - offset / m_nSectorSize});
        if (m_Delay.count() > 0) std::this_thread::sleep_for(m_Delay);
        return true;
      }
    }
    return false;
  }

  std::filesystem::path m_File;
  std::vector<BadSectors> m_Bad;
  uint64_t m_nSectorSize;
  std::chrono::milliseconds m_Delay;
  uint64_t m_nFailed = 0;
  std::vector<BadSectors> m_FailedReads;
};

}  // namespace testsupport
