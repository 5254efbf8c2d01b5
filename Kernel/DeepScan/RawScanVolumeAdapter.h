// The volume as the Deep Scan's recognisers reach it: their one read, forwarded to
// the engine's volume.
#pragma once

#include "Kernel/Volume/VolumeIO.h"
#include "RawScanVolume.h"

class KRawScanVolumeAdapter final : public IRawScanVolume {
 public:
  explicit KRawScanVolumeAdapter(IVolumeIO* volume) : m_pVolume(volume) {}
  ~KRawScanVolumeAdapter() override = default;

  void SetVolume(IVolumeIO* volume) { m_pVolume = volume; }

  // The volume's result; 1627 when there is no volume. Nothing is thrown to the caller.
  int32_t ReadSectors(uint64_t firstSector, void* buffer, uint32_t count) noexcept override;

 private:
  IVolumeIO* m_pVolume;
};
