// What a drive answers, decoded: the table of contents, track information, capacity,
// drive geometry and storage descriptor, both by the pure decoders and through the
// optical device, whose drive here answers every command and query from the input.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Kernel/Device/CdRomDevice.h"
#include "Kernel/Device/DriveGeometry.h"
#include "Kernel/Device/MmcCommands.h"
#include "Kernel/Device/StorageDescription.h"
#include "Kernel/Device/TableOfContents.h"
#include "platform/Device/DeviceHandle.h"
#include "platform/Device/InquiryData.h"

namespace {

// A drive whose every answer is the next part of the input.
class FuzzDrive final : public platform::IDeviceHandle {
 public:
  explicit FuzzDrive(FuzzedDataProvider* input) : m_pInput(input) {}

  // There are two levels of failure: a return of 1 leaves the request untouched, while a return of
  // 0 may still carry a failing status. Once the input runs out, the draws give false and no
  // bytes, so a command then succeeds with an empty reply.
  int PassThrough(platform::PassThroughRequest& request) override {
    if (m_pInput->ConsumeBool()) return 1;
    // The drawn length is capped by dataLength, so the copy fits the caller's buffer. ConsumeBytes
    // may return fewer bytes than asked near the end of the input, which is why dataTransferred is
    // taken from the vector's size.
    const std::vector<u8> reply = m_pInput->ConsumeBytes<u8>(m_pInput->ConsumeIntegralInRange<u32>(0, request.dataLength));
    if (request.data && !reply.empty()) std::memcpy(request.data, reply.data(), reply.size());
    request.dataTransferred = static_cast<u32>(reply.size());
    // Status and sense are drawn separately, so a failing status may come without sense bytes, and
    // sense bytes with status 0.
    request.scsiStatus = m_pInput->ConsumeBool() ? 2 : 0;
    if (m_pInput->ConsumeBool()) {
      const std::vector<u8> sense = m_pInput->ConsumeBytes<u8>(request.senseLength);
      if (!sense.empty()) std::memcpy(request.sense, sense.data(), sense.size());
    }
    return 0;
  }
  int GetLengthInfo(uint64_t* bytes) override {
    *bytes = m_pInput->ConsumeIntegral<u64>();
    // The value is written even when the call reports failure, so a caller that ignores the result
    // works on arbitrary numbers.
    return m_pInput->ConsumeBool() ? 1 : 0;
  }
  int GetScsiAddress(platform::ScsiAddress* address) override {
    // Only pathId is drawn; the other address fields keep what the caller put there.
    address->pathId = m_pInput->ConsumeIntegral<u8>();
    return m_pInput->ConsumeBool() ? 1 : 0;
  }
  int GetDriveGeometry(platform::DiskGeometry* geometry) override {
    geometry->cylinders = m_pInput->ConsumeIntegral<i64>();
    geometry->tracksPerCylinder = m_pInput->ConsumeIntegral<u32>();
    geometry->sectorsPerTrack = m_pInput->ConsumeIntegral<u32>();
    geometry->bytesPerSector = m_pInput->ConsumeIntegral<u32>();
    return m_pInput->ConsumeBool() ? 1 : 0;
  }
  int QueryStorageProperty(uint8_t* reply, uint32_t replySize) override {
    const std::vector<u8> bytes = m_pInput->ConsumeBytes<u8>(m_pInput->ConsumeIntegralInRange<u32>(0, replySize));
    if (!bytes.empty()) std::memcpy(reply, bytes.data(), bytes.size());
    return m_pInput->ConsumeBool() ? 1 : 0;
  }
  int Close() override { return 0; }

 private:
  // Not owned. Drives made by the opener share this provider, so each reply starts where the
  // previous draw ended.
  FuzzedDataProvider* m_pInput;
};

void PureDecoders(const uint8_t* data, size_t size) {
  KTableOfContents toc;
  std::memcpy(toc.Data(), data, std::min<size_t>(size, KTableOfContents::Size()));
  // Works on the bytes just copied, so it comes after the copy and before the track count is
  // taken.
  toc.BoundToReply();
  const int count = toc.TrackCount();
  // Steps outside the track range on both sides: a count of 2 asks for -1, 0, 1, 2 and 3.
  for (int i = -1; i <= count + 1; ++i) {
    toc.IsAudio(i);
    toc.StartAddress(i);
    toc.IsLeadOut(i);
  }
  u32 trackSize = 0;
  mmc::TrackSizeFromReply(data, size, &trackSize);
  // This decoder is given no length, so the caller has to make sure the bytes are there.
  if (size >= 4) mmc::CapacityFromReply(data);
  DescribeStorageDevice(data, static_cast<u32>(size));
  platform::ParseInquiryIdentity(data, size);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The decoders see the whole input from its first byte; the provider below starts afresh over
  // the same bytes.
  PureDecoders(data, size);

  FuzzedDataProvider input(data, size);
  platform::SetDeviceOpenerForTesting([&input](int, std::unique_ptr<platform::IDeviceHandle>* out) {
    *out = std::make_unique<FuzzDrive>(&input);
    return 0;
  });
  {
    KCdRomDevice device;
    if (device.Open(kDeviceTypeOptical, 0) == 0) {
      const int count = device.GetTrackCount();
      for (int i = -1; i <= count + 1; ++i) {
        i64 start = 0;
        i64 length = 0;
        int isAudio = 0;
        device.GetTrackInfo(i, &start, &length, &isAudio);
      }
      i64 total = 0;
      device.GetTotalBytes(&total);
      std::string description;
      device.GetDescription(&description);
      VolumeGeometry geometry{};
      device.GetGeometry(&geometry);
      std::vector<u8> sectors(2 * mmc::kRawSectorSize);
      device.ReadSectors(input.ConsumeIntegral<u32>(), sectors.data(), 2);
      device.ReadRawSectors(input.ConsumeIntegral<u32>(), sectors.data(), 2);
    }
  }
  // The opener holds a reference to the local input, so it must be replaced before this function
  // returns.
  platform::SetDeviceOpenerForTesting({});

  platform::DiskGeometry driveGeometry;
  driveGeometry.cylinders = input.ConsumeIntegral<i64>();
  driveGeometry.tracksPerCylinder = input.ConsumeIntegral<u32>();
  driveGeometry.sectorsPerTrack = input.ConsumeIntegral<u32>();
  driveGeometry.bytesPerSector = input.ConsumeIntegral<u32>();
  DriveAnswers answers;
  answers.lengthSectors = input.ConsumeIntegral<u64>();
  answers.capacity = input.ConsumeIntegral<u64>();
  // Null stands for a drive without a geometry answer. The fields are drawn either way, so the
  // flag does not shift the input's layout.
  answers.driveGeometry = input.ConsumeBool() ? &driveGeometry : nullptr;
  ComputeDriveGeometry(answers);
  return 0;
}
