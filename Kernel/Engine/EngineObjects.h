// The engine's process-wide objects, made and destroyed in one place and in one order:
//   1. the progress sink that does nothing
//   2. the device registry
//   3. the file-system registry
//   4. the records of the raw file-type registry
//   5. one handle on the raw file-type registry (which loads the plug-ins)
//   6. the device list
// Destroy() takes them down in the reverse order; the raw file-type records are
// emptied by whichever registry handle goes last, never before it.
//
// The program calls Create() before its main window exists and Destroy() at exit. An
// accessor used before Create() (as in a test) makes its object on first use.
//
// This sits at the top of the engine: each object is its own module's (the modules
// reach it through its Instance()), and nothing below includes this header.
#pragma once

class IProgress;
class KDeviceRegistry;
class KFileSystemRegistry;
class KDeviceList;

class EngineObjects {
 public:
  static void Create();
  static void Destroy();

  // The progress sink that does nothing, for work nobody watches.
  static IProgress& NullProgress();
  // The device registry. Destroying it deletes every device still registered.
  static KDeviceRegistry& DeviceRegistry();
  // The file-system registry. Destroying it deletes every reader still registered.
  static KFileSystemRegistry& FileSystemRegistry();
  // The device list. Destroying it deletes every volume, and with it the volume's device.
  static KDeviceList& DeviceList();
};
