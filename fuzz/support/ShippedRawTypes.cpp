/*
 * Builds the recogniser registry on the first call and returns that same object from then on.
 */
#include "support/ShippedRawTypes.h"

#include <cstdio>
#include <cstdlib>

namespace fuzzing {

KRawScanMgr& ShippedRawTypes() {
  static KRawScanMgr* const registry = [] {
    // Must come before the constructor, whose result is counted straight away.
    KRawScanMgr::SetPluginFolder(ORVANE_BIN_DIR);
    auto* handle = new KRawScanMgr();
    if (handle->GetTypeCount() == 0) {
      std::fprintf(stderr, "no Deep Scan recogniser loaded from %s (is Ostrel.api built?)\n", ORVANE_BIN_DIR);
      std::abort();
    }
    return handle;
  }();
  return *registry;
}

}  // namespace fuzzing
