// The Full Scan's sieve: which sectors start a directory, judged from the sector alone.
#pragma once

#include <span>

#include "Kernel/Base/Types.h"

struct IsoDirectoryRecord;

// Whether the sector opens with a directory's own entry: its first record is sound and
// names the sector itself as its extent. The record goes to first.
bool IsoOpensOwnDirectory(std::span<const u8> sector, u64 sectorNumber, IsoDirectoryRecord* first);

// A sector starts a directory when it opens with its own entry and that entry carries
// a plausible date (years since 1900 at most maxYearsSince1900). On a hit, dataLength
// gets the record's data length.
bool IsoIsDirectoryStart(std::span<const u8> sector, u64 sectorNumber, u32 maxYearsSince1900, u32* dataLength);

// The records of a sector, walking from its start: each nonzero length that ends
// within the sector counts one.
u32 IsoCountRecords(std::span<const u8> sector);
