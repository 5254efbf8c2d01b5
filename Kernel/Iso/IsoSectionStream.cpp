/*
 * Lets an extent stream read a volume in ISO9660 sectors, whatever sector size the volume states.
 * The stream asks for the geometry once, while it is constructed, and from then on uses that size
 * to turn run counts into byte offsets. A thin wrapper answers that question itself and forwards
 * the other calls, and the factory builds wrapper and stream as one object.
 */
#include "Kernel/Iso/IsoSectionStream.h"

#include <memory>
#include <new>
#include <string>

#include "Kernel/Iso/IsoConstants.h"
#include "Kernel/Stream/KExtentFileStream.h"
#include "Kernel/Volume/VolumeIO.h"

namespace {

// The volume with a geometry of 2048-byte sectors; everything else passes through.
class KIsoSectorView final : public IVolumeIO {
 public:
  explicit KIsoSectorView(IVolumeIO* volume) : m_pVolume(volume) {}

  int ReadSectors(u64 firstSector, void* buffer, u32 count) noexcept override {
    return m_pVolume->ReadSectors(firstSector, buffer, count);
  }
  int GetGeometry(VolumeGeometry* out) override {
    if (!out) return 0;
    VolumeGeometry geometry{};
    // A failed query may leave some fields filled, so they are cleared again. The answer below is
    // still 0: on any other result the stream would fall back to 512 bytes, and a run of 3 sectors
    // would end at byte 1536 instead of 6144.
    if (m_pVolume->GetGeometry(&geometry) != 0) geometry = VolumeGeometry{};
    geometry.bytesPerSector = iso::kSectorSize;
    *out = geometry;
    return 0;
  }
  int GetDeviceType(int* out) override { return m_pVolume->GetDeviceType(out); }
  int GetVolumeType(int* out) override { return m_pVolume->GetVolumeType(out); }
  int GetDescription(std::string* out) override { return m_pVolume->GetDescription(out); }
  int Reserved6() override { return m_pVolume->Reserved6(); }
  int GetIndex() override { return m_pVolume->GetIndex(); }
  int GetName(std::string* out) override { return m_pVolume->GetName(out); }
  int Open(const DeviceRecord* record, int index) override { return m_pVolume->Open(record, index); }
  int ReadRawSectors(u64 firstSector, void* buffer, u32 count) override {
    return m_pVolume->ReadRawSectors(firstSector, buffer, count);
  }
  int GetTrackCount() override { return m_pVolume->GetTrackCount(); }
  int GetTrackInfo(int index, i64* start, i64* length, int* isAudio) override {
    return m_pVolume->GetTrackInfo(index, start, length, isAudio);
  }
  int GetTotalBytes(i64* out) override { return m_pVolume->GetTotalBytes(out); }

 private:
  IVolumeIO* m_pVolume;
};

// The view is made before the stream that reads through it and goes after it.
struct SectorViewHolder {
  explicit SectorViewHolder(IVolumeIO* volume) : view(volume) {}
  KIsoSectorView view;
};

// Bases are constructed in the order written here. Swapped, the stream's constructor would call
// GetGeometry on a view that does not exist yet.
class KIsoSectionStream final : private SectorViewHolder, public KExtentFileStream {
 public:
  KIsoSectionStream(const FileNode* node, IVolumeIO* volume)
      : SectorViewHolder(volume), KExtentFileStream(node, &view) {}
};

}  // namespace

IFileStream* OpenIsoSectionStream(const FileNode* node, IVolumeIO* volume, const KExtentList& runs) {
  if (!volume) return nullptr;
  std::unique_ptr<KIsoSectionStream> stream(new (std::nothrow) KIsoSectionStream(node, volume));
  // SetExtents gives 0 when memory for the runs cannot be had; the unique_ptr then deletes the
  // stream.
  if (!stream || !stream->SetExtents(runs)) return nullptr;
  return stream.release();
}
