// The IRawFileType shape of a shared engine. The factory never hands an engine out:
// its proxies reach it, slot 0 resets it and slot 5 scans a block into its cache. An
// engine lives once per loaded plug-in and is destroyed when the plug-in goes, so
// Release does nothing.
#pragma once

#include <cstdint>

#include "IRawFileType.h"

class KRawEngineType : public IRawFileType {
 public:
  KRawEngineType(const char* description, const char* extension)
      : m_pDescription(description), m_pExtension(extension) {}
  ~KRawEngineType() override = default;
  KRawEngineType(const KRawEngineType&) = delete;
  KRawEngineType& operator=(const KRawEngineType&) = delete;

  void GetDescription(char* buffer, int32_t size) noexcept override;
  void GetExtension(char* buffer, int32_t size) noexcept override;
  int32_t BeginScan() noexcept override { return Initiate(); }
  int32_t EndScan() noexcept override { return Initiate(); }
  int64_t SetMaxFileSize(int64_t max) noexcept override { return max; }
  int32_t Reserved7(int32_t) noexcept override { return 0; }
  void Release() noexcept override {}
  int32_t Reserved9(int32_t) noexcept override { return 0; }
  int32_t GetSizeLimits(int32_t, void*, int32_t) noexcept override { return 0; }

 private:
  const char* m_pDescription;
  const char* m_pExtension;
};
