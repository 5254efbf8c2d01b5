// The recogniser interface of the Deep Scan plug-ins. Slots are in this order; nothing
// is thrown across it.
#pragma once

#include <cstdint>

#include "RawFoundFile.h"
#include "RawScanBlock.h"

// What GetSizeLimits writes: the bounds the host applies to a file reported with size 0.
struct RawSizeLimits {
  int64_t minimum;
  int64_t maximum;
};
static_assert(sizeof(RawSizeLimits) == 16);

class IRawFileType {
 public:
  // Resets the scan state and the default maximum size; nonzero when the type is usable.
  virtual int32_t Initiate() noexcept = 0;
  // Copy at most size - 1 bytes, zero-filling the rest of them; the last byte of the
  // buffer is never written. Nothing happens for a null buffer or a size below 1.
  virtual void GetDescription(char* buffer, int32_t size) noexcept = 0;
  // The extension without a dot, copied the same way.
  virtual void GetExtension(char* buffer, int32_t size) noexcept = 0;
  virtual int32_t BeginScan() noexcept = 0;
  virtual int32_t EndScan() noexcept = 0;
  // Scans the block and adds every file found to the sink; the result carries nothing.
  virtual int32_t ScanThisFileType(const RawScanBlock* block, IRawFoundFileSink* sink) noexcept = 0;
  // Lasts until the next Initiate; returns max.
  virtual int64_t SetMaxFileSize(int64_t max) noexcept = 0;
  virtual int32_t Reserved7(int32_t value) noexcept = 0;
  // Destroys the object.
  virtual void Release() noexcept = 0;
  virtual int32_t Reserved9(int32_t value) noexcept = 0;
  // flags 0, out a RawSizeLimits and size 16. 0 when the caller may apply the record.
  virtual int32_t GetSizeLimits(int32_t flags, void* out, int32_t size) noexcept = 0;

 protected:
  // Objects are destroyed through Release only.
  virtual ~IRawFileType() = default;
};
