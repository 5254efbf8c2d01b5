// What every test volume answers alike: an optical drive's device and volume types, a
// name and a description, geometry and total bytes from the sector count, a table of
// contents of settable tracks (none unless set), and no raw sectors. A fake adds its
// data source by ReadSectors and SectorCount, and overrides what it does differently.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "Kernel/Base/Types.h"
#include "Kernel/Volume/DeviceRecord.h"
#include "Kernel/Volume/VolumeIO.h"

namespace testsupport {

class FakeVolumeBase : public IVolumeIO {
 public:
  static constexpr u32 kSectorBytes = 2048;

  struct Track {
    i64 start;
    i64 length;
    int isAudio;
  };

  // The medium's size in sectors of BytesPerSector bytes.
  virtual u64 SectorCount() const = 0;
  virtual u32 BytesPerSector() const { return kSectorBytes; }

  std::string name;
  std::string description;
  std::vector<Track> tracks;
  int geometryResult = 0;          // a nonzero value fails GetGeometry with it
  u32 geometryBytesPerSector = 0;  // what GetGeometry gives as the sector size; 0: the volume's own

  int GetDeviceType(int* out) override {
    *out = kDeviceTypeOptical;
    return 0;
  }
  int GetVolumeType(int* out) override {
    *out = kVolumeTypePhysical;
    return 0;
  }
  int GetGeometry(VolumeGeometry* out) override {
    if (geometryResult != 0) return geometryResult;
    *out = VolumeGeometry{};
    out->bytesPerSector = geometryBytesPerSector ? geometryBytesPerSector : BytesPerSector();
    out->totalSectors = SectorCount();
    out->total512Units = SectorCount() * (BytesPerSector() / 512);
    return 0;
  }
  int GetDescription(std::string* out) override {
    *out = description;
    return 0;
  }
  int Reserved6() override { return 0; }
  int GetIndex() override { return 0; }
  int GetName(std::string* out) override {
    *out = name;
    return 0;
  }
  int Open(const DeviceRecord*, int) override { return 1; }
  int ReadRawSectors(u64, void*, u32) override { return 1627; }
  int GetTrackCount() override { return static_cast<int>(tracks.size()); }
  int GetTrackInfo(int index, i64* start, i64* length, int* isAudio) override {
    if (index < 0 || index >= static_cast<int>(tracks.size())) return 0;
    const Track& track = tracks[static_cast<size_t>(index)];
    *start = track.start;
    *length = track.length;
    *isAudio = track.isAudio;
    return 1;
  }
  int GetTotalBytes(i64* out) override {
    *out = static_cast<i64>(SectorCount() * BytesPerSector());
    return 1;
  }

 protected:
  FakeVolumeBase(std::string driveName, std::string driveDescription)
      : name(std::move(driveName)), description(std::move(driveDescription)) {}
};

}  // namespace testsupport
