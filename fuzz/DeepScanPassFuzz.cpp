// The Deep Scan reader's Full Scan with the recognisers the program ships (Ostrel.api
// loaded from the program folder) over a medium from the input: the engine's sector
// pass, then what the program does with the result. The first byte chooses:
//   bits 0-3  sectors per chunk (0: the device's own rule)
//   bits 4-5  the sector size the volume's geometry states: 2048, 512, 2352 or 0
//   bit 6     every third type left out of the scan
//   bit 7     the state saved and loaded into a new reader
// The rest is the medium, sector 0 first. Every found file must start on the medium,
// be placed in the tree, and a saved state must load again with every node.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Kernel/DeepScan/KRawFileSystem.h"
#include "Kernel/FileSystem/SectorPass.h"
#include "support/FuzzStream.h"
#include "support/ShippedRawTypes.h"
#include "support/TrackVolume.h"
#include "support/TreeExercise.h"

namespace {

constexpr int kOpens = 8;
constexpr u32 kReadBytes = 4096;
constexpr u32 kStatedSectorSizes[] = {2048, 512, 2352, 0};

// Leaves every third type out of the scans until it goes.
class LeftOutTypes {
 public:
  explicit LeftOutTypes(bool active) : m_bActive(active) { Select(0); }
  ~LeftOutTypes() {
    if (m_bActive) Select(1);
  }
  LeftOutTypes(const LeftOutTypes&) = delete;
  LeftOutTypes& operator=(const LeftOutTypes&) = delete;

 private:
  void Select(int selected) {
    if (!m_bActive) return;
    KRawScanMgr& registry = fuzzing::ShippedRawTypes();
    for (int i = 0; i < registry.GetTypeCount(); i += 3) registry.SetTypeSelected(i, selected);
  }
  bool m_bActive;
};

// A pass that ran (the pass starts only when the geometry states a sector size) has
// finished the reader, and it says whether it found anything.
void CheckFoundFiles(KRawFileSystem& reader, u64 sectors, bool passRan) {
  KFileNodeTable& table = reader.GetNodeTable();
  for (int i = 0; i < table.GetCount(); ++i) {
    const FileNode* node = table.GetAt(i);
    if (node->id >= KRawFileSystem::kFirstHitNodeId && node->timeOrStart >= sectors) std::abort();
  }
  int count = -1;
  const bool finished = reader.GetFsCount(&count) != 0;
  if (finished != passRan || (finished && count != (reader.GetDescription().fileCount > 0 ? 1 : 0))) std::abort();
}

void SaveAndLoad(KRawFileSystem& reader, fuzzing::TrackVolume& volume) {
  fuzzing::FuzzStream saved;
  if (!reader.Save(&saved)) return;
  fuzzing::FuzzStream in(saved.Bytes().data(), saved.Bytes().size());
  KRawFileSystem restored;
  restored.SetVolume(&volume);
  if (!restored.Load(&in) || restored.GetNodeTable().GetCount() != reader.GetNodeTable().GetCount()) std::abort();
  fuzzing::ExerciseReader(&restored, &restored.GetNodeTable(), kOpens, kReadBytes);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  fuzzing::ShippedRawTypes();
  const u8 options = data[0];
  fuzzing::TrackVolume volume(std::vector<u8>(data + 1, data + size));
  volume.statedBytesPerSector = kStatedSectorSizes[(options >> 4) & 3];
  const LeftOutTypes leftOut((options & 0x40) != 0);

  KRawFileSystem reader;
  reader.SetVolume(&volume);
  kernel::ScanWholeMedium(&volume, {&reader}, nullptr, options & 0x0F);
  CheckFoundFiles(reader, volume.SectorCount(), volume.statedBytesPerSector != 0);
  FsInfo info{};
  reader.GetFsInfo(0, &info);
  reader.BuildFileList(0);
  fuzzing::ExerciseReader(&reader, &reader.GetNodeTable(), kOpens, kReadBytes);
  if (options & 0x80) SaveAndLoad(reader, volume);
  return 0;
}
