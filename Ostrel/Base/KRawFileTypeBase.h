// The base of the recognisers that keep one open file across blocks: the shared slot
// behaviours and the state of the streaming scheme (a file is open, where it starts,
// the bytes counted for it, the largest size reported).
#pragma once

#include <cstdint>

#include "Base/RawFileTypeTable.h"
#include "IRawFileType.h"

class KRawFileTypeBase : public IRawFileType {
 public:
  // The type's row gives its description, extension, default maximum and size limits.
  explicit KRawFileTypeBase(RawFileTypeIndex index);

  // Clears the scan state and restores the default maximum; 1. A class with state of
  // its own clears that too and calls this.
  int32_t Initiate() noexcept override;
  void GetDescription(char* buffer, int32_t size) noexcept override;
  void GetExtension(char* buffer, int32_t size) noexcept override;
  // Both run the object's own Initiate.
  int32_t BeginScan() noexcept override;
  int32_t EndScan() noexcept override;
  int64_t SetMaxFileSize(int64_t max) noexcept override;
  int32_t Reserved7(int32_t value) noexcept override;
  void Release() noexcept override;
  int32_t Reserved9(int32_t value) noexcept override;
  int32_t GetSizeLimits(int32_t flags, void* out, int32_t size) noexcept override;

  const RawFileTypeRow& GetRow() const { return *m_pRow; }
  // The row's default maximum; a type without one reports sizes uncut.
  int64_t GetDefaultMaxFileSize() const;

  bool IsInFile() const { return m_bInFile != 0; }
  uint64_t GetStartSector() const { return m_u64StartSector; }
  int64_t GetAccumulated() const { return m_s64Accumulated; }
  int64_t GetMaxFileSize() const { return m_s64MaxFileSize; }

 protected:
  ~KRawFileTypeBase() override = default;

  // Reports {startSector, min(size, maximum)} to the sink.
  void ReportFile(IRawFoundFileSink* sink, uint64_t startSector, int64_t size) const;
  // A file begins at startSector with nothing counted yet.
  void OpenFile(uint64_t startSector);
  // No file open, nothing counted.
  void CloseFile();
  void AddAccumulated(int64_t bytes) { m_s64Accumulated += bytes; }

 private:
  void ResetState();

  const RawFileTypeRow* m_pRow;
  int32_t m_bInFile = 0;
  uint64_t m_u64StartSector = 0;
  int64_t m_s64Accumulated = 0;
  int64_t m_s64MaxFileSize = 0;
};
