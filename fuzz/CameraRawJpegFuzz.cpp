// The image preview's camera-raw extractors over arbitrary bytes, in memory: the TIFF
// walk and the CIFF heap walk of a CRW. Whatever they report found must lie inside
// the input; the walks must end (the heap walk is bounded in depth and entries).
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "ui/Preview/CameraRawJpeg.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const MemoryByteSource source(data, size);
  JpegLocation found;
  if (LocateJpegInTiffRaw(source, &found)) {
    if (found.offset == 0 || found.length == 0 || found.offset + found.length > size) std::abort();
  }
  found = JpegLocation();
  if (LocateJpegInCrw(source, &found)) {
    if (found.offset == 0 || found.length == 0 || found.offset + found.length > size) std::abort();
  }
  // The heap walk on its own, from every plausible start a damaged header could give.
  int budget = kMaxCiffWalkEntries;
  JpegLocation any;
  FindCiffJpeg(&any, source, size > 26 ? 26 : 0, size > 26 ? size - 26 : size, 0, &budget);
  return 0;
}
