/*
 * Runs the device manager's refresh against a scripted machine. The refresh probes device numbers
 * 0 to 9, and each drive that opens becomes a record with its drive letter, sector count and a
 * volume that opens the drive again for itself. The records live in the engine's device list, so
 * the manager's getters and the file system registry's lookup hand out the same ones. Each test
 * sets up its machine before it refreshes, because drives and letters are read at that moment.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Kernel/Engine/EngineObjects.h"
#include "platform/Win32Error.h"
#include "Kernel/Device/Device.h"
#include "Kernel/Device/DeviceFactory.h"
#include "Kernel/Device/DeviceRegistry.h"
#include "Kernel/DeviceManager/DeviceList.h"
#include "Kernel/FileSystem/KFileSystemRegistry.h"
#include "Kernel/DeviceManager/DeviceManager.h"
#include "Kernel/Volume/VolumeIO.h"
#include "Kernel/support/ScriptedDrive.h"
#include "support/TestSupport.h"

namespace {

using platform::kDriveCdRom;
using platform::kDriveFixed;
using platform::LogicalDrive;
using scripted::Disc;
using scripted::Machine;

// Records every call a job makes on its sink.
class RecordingSink : public IProgress {
 public:
  void SetPhase(int phase) override { calls.push_back("phase " + std::to_string(phase)); }
  void SetMaxValue(u64 maximum) override { calls.push_back("max " + std::to_string(maximum)); }
  void SetValue(u64 value) override { calls.push_back("value " + std::to_string(value)); }
  void Start() override { calls.push_back("start"); }
  void Finish() override { calls.push_back("finish"); }
  // The question itself is recorded, so a test can tell whether a job ever asked.
  int IsCanceled() override {
    calls.push_back("canceled?");
    return cancel;
  }
  std::vector<std::string> calls;
  int cancel = 0;
};

// Drives every test refresh sees unless it says otherwise: CD-ROM letters for device
// numbers 0 and 2, a fixed disk, and letters naming devices that are never probed.
std::vector<LogicalDrive> StandardLetters() {
  return {
      {'C', kDriveFixed, "\\Device\\HarddiskVolume1"},
      {'E', kDriveCdRom, "\\Device\\CdRom0"},
      {'F', kDriveCdRom, "\\Device\\CdRom2"},
      {'G', kDriveCdRom, "\\Device\\CdRom7"},
      {'H', kDriveCdRom, "\\Device\\CdRom10"},
  };
}

// Debug output must be on before the refresh, or there would be no trace to capture. The capture
// ends before the function returns, so the next call can start its own.
std::string RefreshCapturingTrace(KDeviceManager& manager) {
  testsupport::DebugOutputOn listening;
  testing::internal::CaptureStderr();
  manager.RefreshDevices();
  return testing::internal::GetCapturedStderr();
}

TEST(DeviceManager, TwoDrivesGetTheirRecordsLettersAndVolumes) {
  Machine machine;
  Disc first = scripted::DataDisc(360000);
  // Bus type 7 appears as "USB Device" in the trace below, while the second drive keeps the
  // default descriptor and shows "SCSI Device". The blank after the vendor shows as the space
  // before the product.
  first.descriptor = scripted::MakeDescriptor("ACME ", "DVD-9", 7);
  machine.AddDrive(0, first);
  machine.AddDrive(2, scripted::DataDisc(1000));
  machine.SetLogicalDrives(StandardLetters());

  KDeviceManager manager;
  std::string trace = RefreshCapturingTrace(manager);

  ASSERT_EQ(manager.GetDeviceCount(), 2);
  struct Expected {
    const char* drive;
    int number;
    u64 sectors;
  } expected[] = {{"E:", 0, 360000}, {"F:", 2, 1000}};
  // The index is the position in the list, not the device number: device 2 is at index 1 because
  // nothing opened as device 1.
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    DeviceRecord* record = manager.GetDeviceRecord(i);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->type, 256);
    EXPECT_EQ(record->partitionType, -1);
    EXPECT_EQ(record->drive, expected[i].drive);
    EXPECT_EQ(record->label, "");
    ASSERT_EQ(record->regions.size(), 1u);
    EXPECT_EQ(record->regions[0].reserved0, 0u);
    EXPECT_EQ(record->regions[0].deviceType, 4);
    EXPECT_EQ(record->regions[0].deviceNumber, expected[i].number);
    EXPECT_EQ(record->regions[0].reserved1, 0u);
    EXPECT_EQ(record->regions[0].startSector, 0u);
    EXPECT_EQ(record->regions[0].reserved2, 0u);
    EXPECT_EQ(record->regions[0].sectorCount, expected[i].sectors);
    EXPECT_EQ(record->sectorCount, expected[i].sectors);
    EXPECT_EQ(record->reserved, 0);

    IVolumeIO* volume = manager.GetVolume(i);
    ASSERT_NE(volume, nullptr);
    EXPECT_EQ(volume, record->volume);
    EXPECT_EQ(volume->GetIndex(), i);
    std::string name;
    volume->GetName(&name);
    EXPECT_EQ(name, expected[i].drive);
    std::vector<uint8_t> sector(2048);
    // A successful read shows that the volume has a working device of its own, since the probe's
    // device does not outlive the refresh.
    ASSERT_EQ(volume->ReadSectors(17, sector.data(), 1), 0);
    EXPECT_EQ(sector, scripted::SectorBytes(17, 1, false));
  }
  // An index just past the end or below zero gives null.
  EXPECT_EQ(manager.GetDeviceRecord(2), nullptr);
  EXPECT_EQ(manager.GetVolume(-1), nullptr);

  // Capacity is sectors * 2048 / 1048576. For 360000 sectors that is exactly 703.125, printed as
  // 703.12; for 1000 sectors it is 1.953, printed as 1.95.
  EXPECT_NE(trace.find("Drive:E: PartitionType:-1 Label: Capacity:703.12MB Info:ACME DVD-9 USB Device\n"),
            std::string::npos)
      << trace;
  EXPECT_NE(trace.find("Drive:F: PartitionType:-1 Label: Capacity:1.95MB Info:VENDOR PRODUCT SCSI Device\n"),
            std::string::npos)
      << trace;
}

TEST(DeviceManager, ProgressRunsOverTheTenDeviceNumbersAndIgnoresCancel) {
  Machine machine;
  machine.AddDrive(1, scripted::DataDisc(100));
  RecordingSink sink;
  sink.cancel = 1;  // the refresh offers no way to stop
  KDeviceManager manager;
  manager.SetProgress(&sink);
  RefreshCapturingTrace(manager);

  std::vector<std::string> expected = {"phase 0", "max 10", "start"};
  // The value moves once for each device number, whether or not a drive answers: only number 1 has
  // one here, yet all ten steps are reported.
  for (int v = 1; v <= 10; ++v) expected.push_back("value " + std::to_string(v));
  expected.push_back("finish");
  // Comparing the whole list also proves that the refresh did not ask about cancelling, as that
  // would have added a "canceled?" entry.
  EXPECT_EQ(sink.calls, expected);
  EXPECT_EQ(manager.GetDeviceCount(), 1);
  manager.SetProgress(nullptr);
}

TEST(DeviceManager, LettersMatchOnlyProbedDevices) {
  // drive0 is the letter expected for device 0, the only drive in each case. It is empty when no
  // letter matches.
  struct LetterCase {
    const char* what;
    std::vector<LogicalDrive> letters;
    const char* drive0;
  } cases[] = {
      {"a DOS name ending in 10 is not device 0", {{'E', kDriveCdRom, "\\Device\\CdRom10"}}, ""},
      {"a DOS name of a device not probed", {{'E', kDriveCdRom, "\\Device\\CdRom5"}}, ""},
      {"a DOS name without a number", {{'E', kDriveCdRom, "\\Device\\CdRom"}}, ""},
      {"a letter that is not a CD-ROM", {{'E', kDriveFixed, "\\Device\\CdRom0"}}, ""},
      {"A and B are never examined", {{'A', kDriveCdRom, "\\Device\\CdRom0"}, {'B', kDriveCdRom, "\\Device\\CdRom0"}}, ""},
      {"a later letter replaces an earlier one",
       {{'E', kDriveCdRom, "\\Device\\CdRom0"}, {'K', kDriveCdRom, "\\Device\\CdRom0"}}, "K:"},
      {"C is examined", {{'C', kDriveCdRom, "\\Device\\CdRom0"}}, "C:"},
  };
  for (const LetterCase& c : cases) {
    SCOPED_TRACE(c.what);
    Machine machine;
    machine.AddDrive(0, scripted::DataDisc(100));
    machine.SetLogicalDrives(c.letters);
    KDeviceManager manager;
    RefreshCapturingTrace(manager);
    // The drive is listed even when no letter belongs to it.
    ASSERT_EQ(manager.GetDeviceCount(), 1);
    EXPECT_EQ(manager.GetDeviceRecord(0)->drive, c.drive0);
  }
}

TEST(DeviceManager, DevicesThatDoNotOpenOrLieBeyondNineAreNotListed) {
  Machine machine;
  machine.AddDrive(0, scripted::DataDisc(100));
  // Device 1 exists but fails to open with error 5. The refresh must pass over it and go on to
  // device 3.
  machine.SetOpenError(1, 5);
  machine.AddDrive(3, scripted::DataDisc(200));
  machine.AddDrive(10, scripted::DataDisc(300));
  machine.SetLogicalDrives(StandardLetters());
  KDeviceManager manager;
  RefreshCapturingTrace(manager);
  ASSERT_EQ(manager.GetDeviceCount(), 2);
  EXPECT_EQ(manager.GetDeviceRecord(0)->regions[0].deviceNumber, 0);
  EXPECT_EQ(manager.GetDeviceRecord(1)->regions[0].deviceNumber, 3);
  // None of the standard letters names CdRom3, so the record is kept with an empty drive.
  EXPECT_EQ(manager.GetDeviceRecord(1)->drive, "");
  // Device 10 could be opened, so a count of zero shows that the probing stopped at nine and did
  // not merely drop the result.
  EXPECT_EQ(machine.OpenCount(10), 0);
}

TEST(DeviceManager, ADriveWhoseVolumeCannotOpenStaysWithoutADevice) {
  Machine machine;
  machine.AddDrive(0, scripted::DataDisc(100));
  machine.FailOpensFrom(0, 2);  // the probe opens it, the volume cannot
  machine.SetLogicalDrives(StandardLetters());
  KDeviceManager manager;
  std::string trace = RefreshCapturingTrace(manager);
  ASSERT_EQ(manager.GetDeviceCount(), 1);
  IVolumeIO* volume = manager.GetVolume(0);
  ASSERT_NE(volume, nullptr);
  std::vector<uint8_t> sector(2048);
  // The volume object exists even though its open failed, so callers get an error from the read
  // and not a null volume.
  EXPECT_EQ(volume->ReadSectors(0, sector.data(), 1), platform::kErrorFunctionFailed);
  // The size survives because it comes from the probe, which did open the drive.
  EXPECT_EQ(manager.GetDeviceRecord(0)->sectorCount, 100u);
  // Info is empty when the volume has no device. The capacity is still known: 100 * 2048 / 1048576
  // is 0.195, printed as 0.20.
  EXPECT_NE(trace.find("Drive:E: PartitionType:-1 Label: Capacity:0.20MB Info:\n"), std::string::npos) << trace;
}

TEST(DeviceManager, ADriveWithoutAMediumIsListedWithNoSectors) {
  Machine machine;
  // An empty Disc stands for a drive that opens but has nothing in it.
  machine.AddDrive(0, Disc{});
  KDeviceManager manager;
  RefreshCapturingTrace(manager);
  ASSERT_EQ(manager.GetDeviceCount(), 1);
  EXPECT_EQ(manager.GetDeviceRecord(0)->sectorCount, 0u);
}

TEST(DeviceManager, RefreshRebuildsRecordsVolumesAndDevices) {
  Machine machine;
  machine.AddDrive(0, scripted::DataDisc(100));
  machine.AddDrive(2, scripted::DataDisc(200));
  KDeviceRegistry& registry = EngineObjects::DeviceRegistry();
  int before = registry.GetCount();
  KDeviceManager manager;
  RefreshCapturingTrace(manager);
  ASSERT_EQ(manager.GetDeviceCount(), 2);
  // One open device per volume; the probe is gone.
  EXPECT_EQ(registry.GetCount(), before + 2);
  EXPECT_EQ(machine.LiveHandles(), 2);

  // A second refresh must release the devices of the first. If it kept them, the registry would
  // hold four more than before and the machine four open handles.
  RefreshCapturingTrace(manager);
  EXPECT_EQ(manager.GetDeviceCount(), 2);
  EXPECT_EQ(registry.GetCount(), before + 2);
  EXPECT_EQ(machine.LiveHandles(), 2);

  // The arguments are the device number and the error, which both happen to be 2.
  machine.SetOpenError(2, 2);  // the second drive went away
  RefreshCapturingTrace(manager);
  ASSERT_EQ(manager.GetDeviceCount(), 1);
  EXPECT_EQ(manager.GetDeviceRecord(0)->regions[0].deviceNumber, 0);
  EXPECT_EQ(registry.GetCount(), before + 1);
  EXPECT_EQ(machine.LiveHandles(), 1);

  // The devices belong to the engine's list and not to the manager, which is still alive here.
  // Clearing the list closes every handle.
  EngineObjects::DeviceList().Clear();
  EXPECT_EQ(registry.GetCount(), before);
  EXPECT_EQ(machine.LiveHandles(), 0);
}

TEST(DeviceManager, AddDeviceDescribesAnOpenDevice) {
  Machine machine;
  machine.AddDrive(4, scripted::DataDisc(777));
  KDeviceFactory factory;
  IDevice* device = factory.CreateDevice();
  // The device has to be open before it is added, since the record takes its number and sector
  // count from it.
  ASSERT_EQ(device->Open(kDeviceTypeOptical, 4), 0);
  KDeviceList list;
  KDeviceManager manager;
  EXPECT_EQ(manager.AddDevice(device, &list), 0);
  // A null device is refused with an error and adds nothing, so the list still has one record.
  EXPECT_EQ(manager.AddDevice(nullptr, &list), platform::kErrorFunctionFailed);
  ASSERT_EQ(list.Records().size(), 1u);
  const DeviceRecord& record = list.Records()[0];
  EXPECT_EQ(record.regions[0].deviceNumber, 4);
  EXPECT_EQ(record.regions[0].sectorCount, 777u);
  EXPECT_EQ(record.sectorCount, 777u);
  // AddDevice only describes the device: it opens no volume, and the caller still owns the device
  // and destroys it below.
  EXPECT_EQ(record.volume, nullptr);
  factory.DestroyDevice(device);
}

}  // namespace

namespace {

TEST(DeviceList, TheFileSystemRegistryFindsRecordsInTheDeviceList) {
  scripted::Machine machine;
  machine.AddDrive(0, scripted::DataDisc(100));
  KDeviceManager manager;
  // The capture only keeps any trace out of the test's output; its text is dropped.
  testing::internal::CaptureStderr();
  manager.RefreshDevices();
  testing::internal::GetCapturedStderr();
  ASSERT_EQ(manager.GetDeviceCount(), 1);
  // Both calls must return the same address, not merely equal records.
  EXPECT_EQ(LookupDeviceListRecord(0), manager.GetDeviceRecord(0));
  EXPECT_EQ(LookupDeviceListRecord(1), nullptr);
  EXPECT_EQ(LookupDeviceListRecord(-1), nullptr);

  EngineObjects::Create();
  // Create() is what connects the registry to the device list. The lookup above was called
  // directly and did not need it.
  EXPECT_EQ(EngineObjects::FileSystemRegistry().GetDeviceRecordLookup(), &LookupDeviceListRecord);
  // Shut down as the program does: the registry handle Create() took would otherwise
  // keep the Deep Scan's types loaded, from whatever folder it found, for later tests.
  EngineObjects::Destroy();
}

}  // namespace
