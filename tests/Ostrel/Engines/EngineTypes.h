// The recognisers served by the shared engines, in factory order, made for one test.
#pragma once

#include <string>
#include <vector>

#include "Ostrel/Engines/EngineHarness.h"

namespace enginetest {

enum EngineType : size_t {
  kTIFF,
  kNEF,
  kPEF,
  kSRF,
  kDCR,
  kCR2,
  kORF,
  kWord,
  kExcel,
  kPowerPoint,
  kVisio,
  kProject,
  kPublisher,
  kASF,
  kWMA,
  kWMV,
  kDOCX,
  kXLSX,
  kPPTX,
  kODT,
  kODS,
  kODP,
  kODG,
  kODB,
  kEngineTypeCount,
};

class EngineTypes {
 public:
  EngineTypes();
  const std::vector<IRawFileType*>& All() const { return m_Raw; }
  IRawFileType* operator[](EngineType type) const { return m_Raw[type]; }
  static std::string Name(EngineType type);

 private:
  std::vector<TypeHandle> m_Handles;
  std::vector<IRawFileType*> m_Raw;
};

}  // namespace enginetest
