// The Deep Scan pass's own arithmetic and names: the size it gives a found file
// whose recogniser left the size open (before the next found file, or at the end of
// the medium, within the type's limits), and the names of found files and of the
// type folders, made from whatever extension and description a recogniser states.
// Sizes are never negative and never above the maximum; names are one plain file
// name that a scan-result file can carry, and a folder name always ends with its
// count.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Kernel/DeepScan/RawHitSizing.h"
#include "Kernel/DeepScan/RawNodeNames.h"
#include "Kernel/FileNode/FileNodeTable.h"

namespace {

void CheckSize(i64 size, const RawSizeLimits& limits) {
  if (size < 0) std::abort();
  if (limits.maximum >= 0 && size > limits.maximum) std::abort();
}

void Sizes(FuzzedDataProvider* input) {
  const u64 openStart = input->ConsumeIntegral<u64>();
  const u64 nextStart = input->ConsumeBool() ? openStart + input->ConsumeIntegral<u8>() : input->ConsumeIntegral<u64>();
  const u32 bytesPerSector = input->ConsumeBool() ? 2048 : input->ConsumeIntegral<u32>();
  RawSizeLimits limits = kRawNoSizeLimits;
  if (input->ConsumeBool()) {
    limits.minimum = input->ConsumeIntegral<i64>();
    limits.maximum = input->ConsumeIntegral<i64>();
  }
  if (EndsOpenHit(openStart, nextStart) != (nextStart > openStart)) std::abort();
  CheckSize(SizeOpenHitBeforeNext(openStart, nextStart, bytesPerSector, limits), limits);
  const u64 total = input->ConsumeIntegral<u64>();
  const i64 atEnd = SizeOpenHitAtEnd(openStart, total, bytesPerSector, limits);
  CheckSize(atEnd, limits);
  if (openStart >= total && atEnd != 0) std::abort();
  const i64 bytes = SectorsToBytes(input->ConsumeIntegral<u64>(), bytesPerSector);
  if (bytes < 0) std::abort();
}

void CheckPlainName(const std::string& name) {
  if (name.size() > static_cast<size_t>(KFileNodeTable::kMaxStoredNameLength)) std::abort();
  if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos) std::abort();
}

void Names(FuzzedDataProvider* input) {
  const int count = input->ConsumeIntegral<int>();
  const std::string extension = input->ConsumeRandomLengthString(600);
  const std::string hit = FormatRawHitName(input->ConsumeBool() ? extension.c_str() : nullptr, count);
  CheckPlainName(hit);
  if (hit.compare(0, 9, "Recoverd_") != 0) std::abort();
  const std::string description = input->ConsumeRandomLengthString(600);
  const std::string folder = FormatRawFolderName(description.c_str(), count);
  const std::string suffix = "(" + std::to_string(count) + ")";
  if (folder.size() > static_cast<size_t>(kRawFolderNameRoom)) std::abort();
  if (folder.size() < suffix.size() || folder.compare(folder.size() - suffix.size(), suffix.size(), suffix) != 0) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  Sizes(&input);
  Names(&input);
  return 0;
}
