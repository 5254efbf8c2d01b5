// A disc image scanned as the main window's scan command scans it (the disc object's
// Quick Scan, or its Full Scan from the sector pass through the rebuilding and the
// tree), with some sectors failing in the image file, as one job or outside every job;
// and what the scan cost and found, to compare the two.
#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Kernel/Base/Types.h"
#include "Kernel/support/NamedFiles.h"
#include "support/TestSupport.h"

namespace testsupport {

// kFullDeep is a Full Scan while the Deep Scan's file types are loaded.
enum class DiscScan { kQuick, kFull, kFullDeep };

// "Quick", "Full" or "Full+Deep".
const char* DiscScanName(DiscScan scan);

struct DiscScanFigures {
  u64 failedInPass = 0;     // the Full Scan's sector pass; every failed read of a Quick Scan
  u64 failedAfterPass = 0;  // the Full Scan's rebuilding and listing
  u64 remembered = 0;       // sectors given as zeros from what the job remembered
  // The first sector that a failed read of its own had refused and a later failed
  // read asked for again, if any.
  std::optional<u64> refusedAskedAgain;
  // Every file of the tree as "path size", sorted.
  std::vector<std::string> files;
  // Of the named files, those listed under their own name with their own bytes:
  // name -> the path shown.
  std::map<std::string, std::string> intact;

  u64 FailedReads() const { return failedInPass + failedAfterPass; }
};

// One image on the emulated drive: the image file (plain, 2048-byte sectors) fails
// every read that touches a sector of bad.
struct DamagedImage {
  std::filesystem::path image;
  std::vector<BadSectors> bad;
};

// Scans the image; when named is given, every file of the tree is written out (outside
// the counted reads) and those holding their own name's bytes are counted as intact.
DiscScanFigures ScanDamagedImage(const DamagedImage& disc, DiscScan scan, bool asOneJob,
                                 const NamedFiles* named = nullptr);

// What a job must keep against the same scan with nothing remembered: every file
// listed intact under its name, at least as many files, no more failed reads, and no
// sector refused on its own asked for again.
void ExpectJobLosesNothing(const DiscScanFigures& outside, const DiscScanFigures& job);

// The same scan of the same damaged image in a job and with nothing remembered: prints
// both figures under what, and expects the job to lose nothing.
void ExpectJobKeepsEverything(const DamagedImage& disc, DiscScan scan, const NamedFiles& named,
                              const std::string& what);

// The first sector that a failed single-sector read refused and a later failed read
// asked for again.
std::optional<u64> RefusedSectorAskedAgain(const std::vector<BadSectors>& failedReads);

// Every sector of [first, first + span) whose position in the span, counted from 0,
// falls on one of the steps marked bad: {1, 0} is every other sector beginning with
// the first, {1, 1, 0} two of every three.
std::vector<BadSectors> PatternedDamage(u64 first, u64 span, const std::vector<bool>& pattern);

}  // namespace testsupport
