// The registry's record of one accepted recogniser; held in memory only.
#pragma once

#include <string>

#include "IRawFileType.h"
#include "Kernel/Base/Types.h"

// Ids of raw file types start here and follow the order the types were accepted in.
constexpr i32 kFirstRawFileTypeId = 4096;

struct RawFileTypeInfo {
  std::string extension;  // without a dot
  std::string description;
  i32 selected = 1;       // 1 when Deep Scans look for this type
  i32 id = 0;             // kFirstRawFileTypeId + its position among accepted types
  i32 foundCount = 0;     // files found in the running Deep Scan
  IRawFileType* type = nullptr;  // owned by the registry
};
