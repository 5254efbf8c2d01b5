// The plug-in's one export.
#include "Factory/KRawFileTypeFactory.h"
#include "IRawFileTypeFactory.h"

extern "C" __attribute__((visibility("default"))) IRawFileTypeFactory* GetRawFileTypeFactory() noexcept {
  // Made on the first call and destroyed when the plug-in is unloaded.
  static KRawFileTypeFactory factory;
  return &factory;
}
