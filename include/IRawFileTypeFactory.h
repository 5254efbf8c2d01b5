// The factory a Deep Scan plug-in exports, and the export itself.
#pragma once

#include <cstdint>

#include "IRawFileType.h"

class IRawFileTypeFactory {
 public:
  virtual int32_t GetCount() noexcept = 0;
  // A new recogniser owned by the caller, or null when index is out of range or memory
  // runs out.
  virtual IRawFileType* CreateFileType(int32_t index) noexcept = 0;

 protected:
  // The host never destroys the factory; it lives as long as its plug-in.
  virtual ~IRawFileTypeFactory() = default;
};

// The one export of a plug-in, by this name and with C linkage. Every call returns the
// same factory.
#define RAW_FILE_TYPE_FACTORY_EXPORT_NAME "GetRawFileTypeFactory"
using GetRawFileTypeFactoryFn = IRawFileTypeFactory* (*)();

extern "C" __attribute__((visibility("default"))) IRawFileTypeFactory* GetRawFileTypeFactory() noexcept;
