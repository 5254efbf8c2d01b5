// The emulated drive over what a user hands the program: a disc image (a plain image of
// 2048-byte sectors, or a cue sheet over .bin files of raw 2352-byte sectors) and a
// ddrescue mapfile beside it, written into a scratch folder and opened as drive 0
// through ORVANE_CDROM0, as the program opens it. The device list's record is made as
// the device manager makes it, and the engine's volume reads over it: capacity, table
// of contents, track information, the description, and every sector of the disc (and
// a few past its end) cooked (READ(10)) and raw (READ CD), a piece that fails trimmed
// sector by sector. Then a few command blocks from the input go straight to the drive.
//
// Every sector the volume gives must be the one the image gives for it, or zeros where
// the image cannot give it (or a failed piece around it was trimmed); a piece without
// a failing sector comes through whole. The table of contents and the track sizes must
// be the image's, the capacity its sector count. Input:
//   u8   options   bit 0: a cue sheet "disc.cue" (else a plain image "disc.iso");
//                  bit 1: a mapfile beside the (first) image file; bit 2: the image
//                  bytes split in two files, "disc.bin" and "disc2.bin", at a whole
//                  raw sector near the middle (a plain image is never split)
//   u16  cue sheet length (little-endian), then the sheet
//   u16  mapfile length, then the mapfile
//   u8   count of commands (at most kMaxCommands), then 13 bytes each: how much the
//        caller takes, in units of 300 bytes, and a 12-byte command block
//   then the image bytes
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Kernel/Base/AllZeros.h"
#include "Kernel/Device/Device.h"
#include "Kernel/Device/DeviceFactory.h"
#include "Kernel/Device/DeviceTypes.h"
#include "Kernel/DeviceManager/DeviceList.h"
#include "Kernel/DeviceManager/DeviceManager.h"
#include "Kernel/Volume/CdVolume.h"
#include "platform/Device/DeviceHandle.h"
#include "platform/Device/Emulated/DiscImage.h"
#include "platform/Device/Emulated/RawSector.h"
#include "support/ScratchFolder.h"

namespace {

namespace fs = std::filesystem;
using platform::emulated::DiscImage;
using platform::emulated::DiscTrack;
using platform::emulated::SectorKind;
using platform::emulated::SectorResult;

constexpr int kDrive = 0;
constexpr size_t kMaxCommands = 8;
constexpr size_t kCdbBytes = 12;
constexpr size_t kCommandBytes = 1 + kCdbBytes;
constexpr u32 kUser = 2048;
constexpr u32 kRaw = 2352;
constexpr u64 kPastEnd = 3;  // sectors read past the disc's end
constexpr u32 kPiece = KCdVolume::kPieceSectors;
constexpr u32 kCommandBuffer = 8 * kRaw;

u16 Le16(const uint8_t* p) { return static_cast<u16>(p[0] | (p[1] << 8)); }

void WriteFile(const fs::path& path, const uint8_t* bytes, size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(size));
}

// The parts of an input; empty where the input ends first.
struct DriveInput {
  u8 options = 0;
  std::vector<u8> cue;
  std::vector<u8> map;
  std::vector<u8> commands;
  const uint8_t* image = nullptr;
  size_t imageSize = 0;
};

DriveInput Split(const uint8_t* data, size_t size) {
  DriveInput input;
  size_t at = 0;
  auto take = [&](size_t n) {
    n = std::min(n, size - at);
    std::vector<u8> part(data + at, data + at + n);
    at += n;
    return part;
  };
  auto length16 = [&]() -> size_t {
    if (size - at < 2) {
      at = size;
      return 0;
    }
    at += 2;
    return Le16(data + at - 2);
  };
  if (size == 0) return input;
  input.options = data[at++];
  input.cue = take(length16());
  input.map = take(length16());
  const size_t commands = at < size ? std::min<size_t>(data[at++], kMaxCommands) : 0;
  input.commands = take(commands * kCommandBytes);
  input.image = data + at;
  input.imageSize = size - at;
  return input;
}

// Writes the image files and returns the path ORVANE_CDROM0 names.
fs::path WriteDisc(const DriveInput& input) {
  fuzzing::ClearScratchFolder();
  const fs::path& folder = fuzzing::ScratchFolder();
  const bool cue = input.options & 1;
  const fs::path first = folder / (cue ? "disc.bin" : "disc.iso");
  size_t firstSize = input.imageSize;
  if (cue && (input.options & 4)) firstSize = input.imageSize / kRaw / 2 * kRaw;
  WriteFile(first, input.image, firstSize);
  if (firstSize < input.imageSize) WriteFile(folder / "disc2.bin", input.image + firstSize, input.imageSize - firstSize);
  if (input.options & 2) WriteFile(first.string() + ".map", input.map.data(), input.map.size());
  if (!cue) return first;
  WriteFile(folder / "disc.cue", input.cue.data(), input.cue.size());
  return folder / "disc.cue";
}

// What the image gives for one sector, or nothing.
bool ImageSector(const DiscImage* image, u64 lba, bool raw, u8* out) {
  if (!image) return false;
  const DiscImage::Run run = raw ? image->ReadRawSectors(lba, 1, out) : image->ReadUserData(lba, 1, out);
  return run.stop == SectorResult::Ok && run.sectors == 1;
}


// The volume's read of sectors [0, sectors) against the image, sector by sector.
void CheckRead(KCdVolume& volume, const DiscImage* image, u64 sectors, bool raw) {
  const u32 size = raw ? kRaw : kUser;
  std::vector<u8> got(static_cast<size_t>(sectors) * size, 0xA5);
  const int result = raw ? volume.ReadRawSectors(0, got.data(), static_cast<u32>(sectors))
                         : volume.ReadSectors(0, got.data(), static_cast<u32>(sectors));
  // Unreadable sectors read as zeros; the read itself never fails.
  if (result != 0) std::abort();
  std::vector<u8> want(got.size());
  std::vector<bool> readable(static_cast<size_t>(sectors));
  for (u64 lba = 0; lba < sectors; ++lba) readable[lba] = ImageSector(image, lba, raw, want.data() + lba * size);
  for (u64 piece = 0; piece < sectors; piece += kPiece) {
    const u64 end = std::min<u64>(sectors, piece + kPiece);
    const bool whole = std::all_of(readable.begin() + static_cast<std::ptrdiff_t>(piece),
                                   readable.begin() + static_cast<std::ptrdiff_t>(end), [](bool b) { return b; });
    for (u64 lba = piece; lba < end; ++lba) {
      const u8* sector = got.data() + lba * size;
      const bool same = readable[lba] && std::memcmp(sector, want.data() + lba * size, size) == 0;
      if (whole ? !same : !same && !IsAllZeros({sector, size})) std::abort();
    }
  }
}

// The image's own sectors agree with one another: user data is what its raw sector
// carries, and a plain image's user data is its file's bytes.
void CheckImage(const DiscImage& image, const DriveInput& input) {
  const bool plain = !(input.options & 1);
  std::vector<u8> user(kUser);
  std::vector<u8> raw(kRaw);
  for (u64 lba = 0; lba < image.SectorCount(); ++lba) {
    const bool hasUser = ImageSector(&image, lba, false, user.data());
    const bool hasRaw = ImageSector(&image, lba, true, raw.data());
    if (hasUser && hasRaw && std::memcmp(raw.data() + platform::emulated::kMode1UserDataOffset, user.data(), kUser) != 0 &&
        std::memcmp(raw.data() + platform::emulated::kMode2Form1UserDataOffset, user.data(), kUser) != 0) {
      std::abort();
    }
    if (plain && hasUser && std::memcmp(user.data(), input.image + lba * kUser, kUser) != 0) std::abort();
  }
}

// The table of contents as the engine reads it is the image's, when there is a medium
// (without one the drive refuses READ TOC) and the track numbers follow one another
// (the count is the last number less the first, plus one).
void CheckTracks(KCdVolume& volume, const DiscImage* image) {
  const int count = volume.GetTrackCount();
  if (!image || image->SectorCount() == 0) return;
  const std::vector<DiscTrack>& tracks = image->Tracks();
  for (size_t i = 1; i < tracks.size(); ++i) {
    if (tracks[i].number != tracks[i - 1].number + 1) return;
  }
  if (count != static_cast<int>(tracks.size())) std::abort();
  for (int i = 0; i < count; ++i) {
    const DiscTrack& track = tracks[static_cast<size_t>(i)];
    i64 start = -1;
    i64 length = -1;
    int isAudio = -1;
    if (!volume.GetTrackInfo(i, &start, &length, &isAudio)) std::abort();
    if (static_cast<u64>(start) != track.start || static_cast<u64>(length) != track.size ||
        (isAudio != 0) != (track.kind == SectorKind::Audio)) {
      std::abort();
    }
  }
  i64 total = 0;
  volume.GetTotalBytes(&total);
}

// Command blocks from the input, straight to the drive.
void SendCommands(const std::vector<u8>& commands) {
  std::unique_ptr<platform::IDeviceHandle> drive;
  if (platform::OpenDevice("\\\\.\\CDROM" + std::to_string(kDrive), &drive) != 0 || !drive) return;
  std::vector<u8> buffer(kCommandBuffer);
  for (size_t at = 0; at + kCommandBytes <= commands.size(); at += kCommandBytes) {
    platform::PassThroughRequest request;
    std::memcpy(request.cdb, commands.data() + at + 1, kCdbBytes);
    request.cdbLength = kCdbBytes;
    request.direction = platform::DataDirection::In;
    request.data = buffer.data();
    request.dataLength = std::min<u32>(kCommandBuffer, u32{commands[at]} * 300);
    request.senseLength = 18;
    if (drive->PassThrough(request) != 0 || request.dataTransferred > request.dataLength) std::abort();
    // A command that failed says why; one that did not leaves the sense bytes empty.
    if ((request.scsiStatus != 0) != ((request.sense[2] & 0x0F) != 0)) std::abort();
  }
  drive->Close();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A failed read must not wait as a real drive's retries do.
  static const int noDelay = unsetenv("ORVANE_FAILED_READ_MS");
  (void)noDelay;
  const DriveInput input = Split(data, size);
  const fs::path disc = WriteDisc(input);
  setenv(("ORVANE_CDROM" + std::to_string(kDrive)).c_str(), disc.c_str(), 1);

  std::unique_ptr<DiscImage> image;
  std::string detail;
  if (DiscImage::Open(disc.string(), &image, &detail) != 0) image.reset();
  if (image) CheckImage(*image, input);

  // The record the device manager keeps for the drive.
  KDeviceList list;
  KDeviceFactory factory;
  IDevice* probe = factory.CreateDevice();
  if (!probe) return 0;
  if (probe->Open(kDeviceTypeOptical, kDrive) != 0) std::abort();
  KDeviceManager manager;
  manager.AddDevice(probe, &list);
  probe->Close();
  factory.DestroyDevice(probe);
  if (list.Records().size() != 1) std::abort();
  const DeviceRecord& record = list.Records().front();
  const u64 sectors = image ? image->SectorCount() : 0;
  if (record.sectorCount != sectors) std::abort();

  KCdVolume volume;
  if (!volume.Open(&record, 0)) std::abort();
  VolumeGeometry geometry{};
  volume.GetGeometry(&geometry);
  std::string description;
  volume.GetDescription(&description);
  CheckTracks(volume, image.get());
  CheckRead(volume, image.get(), sectors + kPastEnd, false);
  CheckRead(volume, image.get(), sectors + kPastEnd, true);
  SendCommands(input.commands);
  return 0;
}
