// The device services the engine uses to talk to an optical drive: one SCSI
// pass-through call and the few queries the engine makes. The engine builds every
// command block itself; a backend only carries it to a drive (SG_IO on /dev/srN) or
// answers it from a disc image (the emulated drive).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace platform {

enum class DataDirection : uint8_t { None = 0, In = 1, Out = 2 };

// The drive's SCSI address (8 bytes, as the engine stores it).
#pragma pack(push, 1)
struct ScsiAddress {
  uint32_t length = 0;
  uint8_t portNumber = 0;
  uint8_t pathId = 0;
  uint8_t targetId = 0;
  uint8_t lun = 0;
};
static_assert(sizeof(ScsiAddress) == 8);

// The drive geometry reply (24 bytes).
struct DiskGeometry {
  int64_t cylinders = 0;
  uint32_t mediaType = 0;
  uint32_t tracksPerCylinder = 0;
  uint32_t sectorsPerTrack = 0;
  uint32_t bytesPerSector = 0;
};
static_assert(sizeof(DiskGeometry) == 24);
#pragma pack(pop)

constexpr uint32_t kMaxSenseLength = 32;

struct PassThroughRequest {
  uint8_t cdb[16] = {};
  uint8_t cdbLength = 0;
  DataDirection direction = DataDirection::None;
  void* data = nullptr;
  uint32_t dataLength = 0;
  uint32_t timeoutSeconds = 60;
  uint8_t pathId = 0;
  uint8_t targetId = 0;
  uint8_t lun = 0;
  // Bytes of sense data wanted (0 to kMaxSenseLength); the transport fills sense[].
  uint8_t senseLength = 0;
  uint8_t sense[kMaxSenseLength] = {};
  // Filled by the transport.
  uint8_t scsiStatus = 0;
  uint32_t dataTransferred = 0;
};

class IDeviceHandle {
 public:
  virtual ~IDeviceHandle() = default;
  // 0 when the request reached the drive (whether the drive accepted the command
  // shows in the status and sense bytes); otherwise a Win32 error: the request was refused.
  virtual int PassThrough(PassThroughRequest& request) = 0;
  // Length of the medium in bytes.
  virtual int GetLengthInfo(uint64_t* bytes) = 0;
  virtual int GetScsiAddress(ScsiAddress* address) = 0;
  virtual int GetDriveGeometry(DiskGeometry* geometry) = 0;
  // Writes a storage device descriptor (StorageDescriptor.h) into reply.
  virtual int QueryStorageProperty(uint8_t* reply, uint32_t replySize) = 0;
  // Releases the device; 0 or a Win32 error.
  virtual int Close() = 0;
};

// Opens the optical drive named by a device path "\\.\CDROMn": the emulated drive
// when the environment variable ORVANE_CDROMn names an image, otherwise /dev/srN.
// Returns 0 and the handle, or a Win32 error.
int OpenDevice(const std::string& devicePath, std::unique_ptr<IDeviceHandle>* out);

// Parses the number of a "\\.\CDROMn" path; -1 when the path is not one.
int DeviceNumberFromPath(const std::string& devicePath);

// Tests replace how drives are opened; an empty function restores the real opener.
using DeviceOpener = std::function<int(int number, std::unique_ptr<IDeviceHandle>* out)>;
void SetDeviceOpenerForTesting(DeviceOpener opener);

}  // namespace platform
