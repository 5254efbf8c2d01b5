// A read that never leaves stale bytes behind: what a volume fails to give reads as
// zeros, as the optical volume gives an unreadable sector, so a reader walking on past
// a failed read never parses the previous read's bytes again.
#pragma once

#include "Kernel/Base/Types.h"

class IVolumeIO;

// Reads count sectors of sectorBytes each into buffer; when the volume fails the read,
// the whole span is zeros. Returns the volume's result.
int ReadSectorsOrZeros(IVolumeIO* volume, u64 firstSector, u8* buffer, u32 count, u32 sectorBytes);
