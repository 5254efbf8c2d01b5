/*
 * Discovers optical drives and fills the shared device list in stages. RefreshDevices empties the
 * list, probes each device number with one reused device object, matches drive letters to the
 * records by device number, and then creates a volume for each record. The letters depend on the
 * region that AddDevice stores, so probing has to come first. Progress is reported through the
 * inherited client, one step per number probed.
 */
#include "Kernel/DeviceManager/DeviceManager.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <new>
#include <string>

#include "platform/Win32Error.h"
#include "Kernel/Base/Trace.h"
#include "Kernel/Device/Device.h"
#include "Kernel/Device/DeviceFactory.h"
#include "Kernel/DeviceManager/DeviceList.h"
#include "Kernel/Volume/CdVolume.h"
#include "platform/LogicalDrives.h"

namespace {

constexpr u32 kDosNameBufferSize = 260;

// The device number at the end of a DOS device name ("\Device\CdRom12" -> 12): every
// trailing digit counts, so a drive numbered 10 or more is not taken for 0 to 9.
// -1 when the name does not end in a digit.
int DeviceNumberFromDosName(const char* name) {
  size_t end = std::strlen(name);
  size_t begin = end;
  while (begin > 0 && std::isdigit(static_cast<unsigned char>(name[begin - 1]))) --begin;
  // At most six digits are accepted, which keeps std::stoi within the range of int; a longer run
  // counts as no number.
  if (begin == end || end - begin > 6) return -1;
  return std::stoi(std::string(name + begin, end - begin));
}

}  // namespace

int KDeviceManager::GetDeviceCount() {
  return static_cast<int>(KDeviceList::Instance().Records().size());
}

DeviceRecord* KDeviceManager::GetDeviceRecord(int index) {
  auto& records = KDeviceList::Instance().Records();
  if (index < 0 || static_cast<size_t>(index) >= records.size()) return nullptr;
  return &records[static_cast<size_t>(index)];
}

IVolumeIO* KDeviceManager::GetVolume(int index) {
  DeviceRecord* record = GetDeviceRecord(index);
  return record ? record->volume : nullptr;
}

int KDeviceManager::AddDevice(IDevice* device, KDeviceList* list) {
  if (!device || !list) return platform::kErrorFunctionFailed;
  int deviceType = -1;
  if (device->GetDeviceType(&deviceType) != 0) return platform::kErrorFunctionFailed;

  DeviceRegion region{};
  region.deviceType = deviceType;
  region.deviceNumber = device->GetNumber();
  VolumeGeometry geometry{};
  // A drive whose geometry cannot be read is still listed, with 0 sectors.
  region.sectorCount = device->GetGeometry(&geometry) == 0 ? geometry.totalSectors : 0;

  DeviceRecord record;
  record.regions.push_back(region);
  record.sectorCount = region.sectorCount;
  list->Records().push_back(std::move(record));
  return 0;
}

void KDeviceManager::AssignDriveLetters(KDeviceList& list) {
  u32 present = platform::GetLogicalDrives();
  for (char letter = 'C'; letter <= 'Z'; ++letter) {
    // Bit 0 stands for A, so D tests bit 3.
    if (!(present & (1u << (letter - 'A')))) continue;
    const char root[] = {letter, ':', '\\', '\0'};
    if (platform::GetDriveTypeA(root) != platform::kDriveCdRom) continue;

    // GetDriveTypeA takes the root with its backslash, while QueryDosDeviceA takes the bare "D:"
    // form.
    const char drive[] = {letter, ':', '\0'};
    char dosName[kDosNameBufferSize] = {};
    if (platform::QueryDosDeviceA(drive, dosName, sizeof dosName - 1) == 0) continue;
    int number = DeviceNumberFromDosName(dosName);
    if (number < 0) continue;
    for (DeviceRecord& record : list.Records()) {
      if (!record.regions.empty() && record.regions.front().deviceNumber == number) {
        record.drive = drive;
        // Ends only the search through the records. The letters go on, so if two of them lead to
        // the same device number, the later one stays.
        break;
      }
    }
  }
}

void KDeviceManager::RefreshDevices() {
  KDeviceList& list = KDeviceList::Instance();
  list.Clear();

  SetPhase(kPhaseRefreshDevices);
  SetMaxValue(kProbedDeviceNumbers);
  Start();

  KDeviceFactory factory;
  IDevice* probe = factory.CreateDevice();
  for (int number = 0; number < kProbedDeviceNumbers; ++number) {
    if (probe) {
      // The same object serves every number, so the drive opened in the previous round is closed
      // first. AddDevice copies what it needs into the record and keeps no pointer to the device.
      probe->Close();
      if (probe->Open(kDeviceTypeOptical, number) == 0) AddDevice(probe, &list);
    }
    // Advances even when nothing could be opened, so the value always reaches the maximum of 10.
    SetValue(static_cast<u64>(number + 1));
  }

  AssignDriveLetters(list);
  factory.DestroyDevice(probe);

  auto& records = list.Records();
  for (size_t i = 0; i < records.size(); ++i) {
    KCdVolume* volume = new (std::nothrow) KCdVolume;
    records[i].volume = volume;
    if (volume) volume->Open(&records[i], static_cast<int>(i));
  }
  // Drops records whose volume could not be allocated; the loop below uses record.volume without a
  // check. A volume whose Open failed stays listed, because that result is not looked at.
  records.erase(std::remove_if(records.begin(), records.end(),
                               [](const DeviceRecord& record) { return record.volume == nullptr; }),
                records.end());

  for (DeviceRecord& record : records) {
    std::string description;
    if (record.volume->GetDescription(&description) != 0) description.clear();
    // Capacity assumes 2048-byte sectors: 333000 sectors give 333000 / 512 = 650.39 MB.
    TracePrint("Drive:%s PartitionType:%d Label:%s Capacity:%.2fMB Info:%s\n", record.drive.c_str(),
               record.partitionType, record.label.c_str(),
               static_cast<double>(record.sectorCount) * 2048 / 1048576, description.c_str());
  }

  Finish();
}
