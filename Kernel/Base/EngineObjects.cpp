#include "Kernel/Base/EngineObjects.h"

#include "Kernel/Progress/Progress.h"

namespace {

// Constant-initialised, so it exists before any engine object is constructed and
// outlives every one of them.
constinit IProgress g_nullProgress;

}  // namespace

void EngineObjects::Create() {}

void EngineObjects::Destroy() {}

IProgress& EngineObjects::NullProgress() { return g_nullProgress; }
