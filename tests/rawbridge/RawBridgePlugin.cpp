// A plug-in whose factory is whatever the test process hands it. The Deep Scan tests
// make their recognisers in the test program, give their factory to this library
// through RawBridgeSetFactory, and let the raw file-type registry load the library
// from its folder as it loads any plug-in.
#include "IRawFileTypeFactory.h"

namespace {

IRawFileTypeFactory* g_pFactory = nullptr;

}  // namespace

extern "C" __attribute__((visibility("default"))) void RawBridgeSetFactory(IRawFileTypeFactory* factory) {
  g_pFactory = factory;
}

extern "C" IRawFileTypeFactory* GetRawFileTypeFactory() noexcept { return g_pFactory; }
