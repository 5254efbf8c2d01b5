// The Deep Scan's recognisers as the program has them: the raw file-type registry
// loaded once, from the build's program folder, with the plug-ins built there
// (Ostrel.api). The handle is held for the life of the process, so the plug-ins are
// loaded once, not for every input.
#pragma once

#include "Kernel/RawScan/KRawScanMgr.h"

namespace fuzzing {

// Aborts when no recogniser was registered: a target without them would test nothing.
KRawScanMgr& ShippedRawTypes();

}  // namespace fuzzing
