// The emulated drive's cue sheet parser over arbitrary text, and the disc a sheet
// makes: the text up to the first NUL byte is the sheet; when it parses and names only
// the two small raw files this target writes (a.bin, with a mapfile marking a bad
// area, and b.bin), the disc is opened and the drive answers the commands the engine
// sends, every sector read, and the commands that follow the NUL (17 bytes each: a
// transfer length in units of 300 bytes, then a 16-byte command block).
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Device/Emulated/CueSheet.h"
#include "platform/Device/Emulated/DiscImage.h"
#include "platform/Device/Emulated/MmcResponder.h"

namespace {

namespace fs = std::filesystem;
using namespace platform::emulated;

constexpr uint32_t kRaw = 2352;

void WriteFile(const fs::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A folder of its own holding the raw files; made once per process.
const fs::path& Folder() {
  static const fs::path folder = [] {
    const char* tmp = std::getenv("TMPDIR");
    fs::path path = fs::path(tmp && *tmp ? tmp : "/tmp") / ("orvane-cue-fuzz-" + std::to_string(::getpid()));
    fs::create_directories(path);
    std::string a(20 * kRaw, '\0');
    for (size_t i = 0; i < a.size(); ++i) a[i] = static_cast<char>(i * 31 + i / kRaw);
    WriteFile(path / "a.bin", a);
    WriteFile(path / "a.bin.map", "0 +\n0x0 0x5BE0 +\n0x5BE0 0x930 -\n0x6510 0x6000 +\n");
    WriteFile(path / "b.bin", std::string(3 * kRaw + 100, '\x55'));
    std::atexit([] {
      std::error_code ignored;
      fs::remove_all(Folder(), ignored);
    });
    return path;
  }();
  return folder;
}

void Execute(const MmcResponder& responder, const uint8_t* cdb, uint32_t dataLength, std::vector<uint8_t>* buffer) {
  platform::PassThroughRequest request;
  std::memcpy(request.cdb, cdb, 16);
  request.cdbLength = 16;
  request.direction = platform::DataDirection::In;
  request.data = buffer->data();
  request.dataLength = std::min<uint32_t>(dataLength, static_cast<uint32_t>(buffer->size()));
  request.senseLength = 18;
  responder.Execute(request);
}

void DriveTheDisc(const DiscImage& image, const uint8_t* commands, size_t commandBytes) {
  const MmcResponder responder(&image, DriveIdentity{"ORVANE", "Fuzz Drive", "1.0"});
  std::vector<uint8_t> buffer(64 * 1024);
  const auto u8at = [](uint64_t v, int shift) { return static_cast<uint8_t>(v >> shift); };

  const uint8_t fixed[][16] = {
      {0x00},
      {0x12, 0, 0, 0, 36},
      {0x25},
      {0x43, 0, 0, 0, 0, 0, 0, 0x03, 0x24},
      {0x43, 2, 0, 0, 0, 0, 1, 0x03, 0x24},
      {0x43, 0, 1, 0, 0, 0, 0, 0, 12},
  };
  for (const auto& cdb : fixed) Execute(responder, cdb, 804, &buffer);
  for (const DiscTrack& track : image.Tracks()) {
    const uint8_t byNumber[16] = {0x52, 1, 0, 0, 0, static_cast<uint8_t>(track.number), 0, 0, 48};
    Execute(responder, byNumber, 48, &buffer);
    const uint8_t byLba[16] = {0x52, 0, u8at(track.start, 24), u8at(track.start, 16), u8at(track.start, 8),
                               u8at(track.start, 0), 0, 0, 48};
    Execute(responder, byLba, 48, &buffer);
  }
  for (uint64_t lba = 0; lba < image.SectorCount() + 2 && lba < 64; ++lba) {
    const uint8_t read10[16] = {0x28, 0, u8at(lba, 24), u8at(lba, 16), u8at(lba, 8), u8at(lba, 0), 0, 0, 1};
    Execute(responder, read10, 2048, &buffer);
    const uint8_t readCd[16] = {0xBE, 0, u8at(lba, 24), u8at(lba, 16), u8at(lba, 8), u8at(lba, 0), 0, 0, 1, 0xF8};
    Execute(responder, readCd, kRaw, &buffer);
  }
  for (size_t at = 0; at + 17 <= commandBytes && at < 16 * 17; at += 17) {
    Execute(responder, commands + at + 1, commands[at] * 300u, &buffer);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view all(reinterpret_cast<const char*>(data), size);
  const size_t nul = all.find('\0');
  const std::string_view text = all.substr(0, nul);
  CueSheet sheet;
  std::string error;
  ParseCueTime(text.substr(0, 16));
  if (ParseCueSheet(text, &sheet, &error) != 0) return 0;
  for (const std::string& name : sheet.files) {
    if (name != "a.bin" && name != "b.bin") return 0;
  }

  const fs::path cue = Folder() / "disc.cue";
  WriteFile(cue, text);
  std::unique_ptr<DiscImage> image;
  std::string detail;
  if (DiscImage::Open(cue.string(), &image, &detail) != 0 || !image) return 0;
  const size_t commandStart = nul == std::string_view::npos ? size : nul + 1;
  DriveTheDisc(*image, data + commandStart, size - commandStart);
  return 0;
}
