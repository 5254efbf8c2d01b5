/*
 * Holds the fixed tables that say which readers each scan makes, in array order, and which flag
 * each type carries. The spans point at constant arrays, so they stay valid for the whole run.
 */
#include "Kernel/Disc/DiscReaderKinds.h"

#include "Kernel/FileNode/FileNode.h"
#include "Kernel/FileSystem/FileSystemTypeIds.h"

namespace {

constexpr DiscReaderKind kUdf = {kFileSystemUdf, kNodeStatusSourceUdf};
constexpr DiscReaderKind kFat = {kFileSystemFat, kNodeStatusSourceFat};
constexpr DiscReaderKind kIso = {kFileSystemIso9660, kNodeStatusSourceIso};
constexpr DiscReaderKind kJoliet = {kFileSystemJoliet, kNodeStatusSourceJoliet};
constexpr DiscReaderKind kDeepScan = {kFileSystemDeepScan, kNodeStatusSourceDeepScan};

constexpr DiscReaderKind kQuickScan[] = {kUdf, kFat, kIso, kJoliet};
constexpr DiscReaderKind kFullScan[] = {kUdf, kFat, kJoliet, kDeepScan};
// The union of both scans: ISO9660 appears only in the quick one, Deep Scan only in the full one.
// A kind added to either list must be added here too, or its flag lookup returns 0.
constexpr DiscReaderKind kAll[] = {kUdf, kFat, kIso, kJoliet, kDeepScan};

}  // namespace

std::span<const DiscReaderKind> GetQuickScanReaderKinds() { return kQuickScan; }

std::span<const DiscReaderKind> GetFullScanReaderKinds() { return kFullScan; }

int GetDiscReaderSourceFlag(int typeId) {
  for (const DiscReaderKind& kind : kAll) {
    if (kind.typeId == typeId) return kind.sourceFlag;
  }
  return 0;
}
