/*
 * Refuses a null buffer as well as a missing volume, even for zero sectors, before forwarding.
 */
#include "Kernel/DeepScan/RawScanVolumeAdapter.h"

#include "Kernel/Base/Result.h"

int32_t KRawScanVolumeAdapter::ReadSectors(uint64_t firstSector, void* buffer, uint32_t count) noexcept {
  if (!m_pVolume || !buffer) return kernel::kResultFailed;
  return m_pVolume->ReadSectors(firstSector, buffer, count);
}
