// The remaining time of a sector pass, as the scanning dialog shows it.
#pragma once

#include <QString>

#include "Kernel/Base/Types.h"

namespace scantime {

// Seconds still to go after elapsedSeconds whole seconds at position of total
// sectors: elapsed / (position + 1) * (total - position + 1), in floating point, cut
// to whole seconds. Never overflows: a figure beyond u32 range is held at its top.
u32 RemainingSeconds(u64 elapsedSeconds, u64 position, u64 total);

// "" for 0; "%d hours %d minutes" from one hour on, "about %d minutes" from one minute
// on, else "less than 1 minute." (strings 2025, 2026, 2027).
QString FormatRemainingTime(u32 seconds);

}  // namespace scantime
