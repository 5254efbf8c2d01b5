// The readers the disc object makes, by type id, with the status bit that marks a
// reader's root in the joined tree, and the order in which each kind of scan makes
// them.
#pragma once

#include <span>

struct DiscReaderKind {
  int typeId;
  int sourceFlag;
};

// Quick Scan, on each data track: UDF, FAT, ISO9660, Joliet.
std::span<const DiscReaderKind> GetQuickScanReaderKinds();
// Full Scan, over the whole medium: UDF, FAT, Joliet, Deep Scan.
std::span<const DiscReaderKind> GetFullScanReaderKinds();
// The source flag of a reader type the disc object makes, or 0 for any other type
// (the disc object itself included).
int GetDiscReaderSourceFlag(int typeId);
