// Puts test recognisers into the raw file-type registry the way the program gets
// its own: the registry loads the bridge plug-in, whose factory hands out these
// recognisers. While the object lives it holds one registry handle; no other handle
// may exist when it is made, so that the registry loads afresh.
#pragma once

#include <memory>
#include <vector>

#include "IRawFileTypeFactory.h"
#include "Kernel/RawScan/KRawScanMgr.h"

namespace deepscantest {

class FakeRawFileType;

class RawTypeRegistration {
 public:
  explicit RawTypeRegistration(std::vector<FakeRawFileType*> types);
  ~RawTypeRegistration();
  RawTypeRegistration(const RawTypeRegistration&) = delete;
  RawTypeRegistration& operator=(const RawTypeRegistration&) = delete;

  KRawScanMgr& Registry() { return *m_pHandle; }

 private:
  class Factory final : public IRawFileTypeFactory {
   public:
    std::vector<FakeRawFileType*> types;
    int32_t GetCount() noexcept override { return static_cast<int32_t>(types.size()); }
    IRawFileType* CreateFileType(int32_t index) noexcept override;
  };

  Factory m_Factory;
  std::unique_ptr<KRawScanMgr> m_pHandle;
};

}  // namespace deepscantest
