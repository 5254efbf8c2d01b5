// A reader that does nothing of its own: it keeps the volume it is given, scans, finds
// and lists nothing, builds no tree and recovers nothing. The tests' fake readers
// derive from it and override what they watch.
#pragma once

#include <string>

#include "Kernel/FileSystem/IFileSystem.h"

namespace testsupport {

class IdleReader : public IFileSystem {
 public:
  int Load(IDataStream*) override { return 1; }
  int Save(IDataStream*) override { return 1; }
  void SetVolume(IVolumeIO* volume) override { m_pVolume = volume; }
  IVolumeIO* GetVolume() override { return m_pVolume; }
  int Begin_ScanFS() override { return 0; }
  int ScanSectors(ScanStats*, u64, const u8*, u32) override { return 0; }
  int End_ScanFS() override { return 0; }
  int GetFsCount(int* count) override {
    *count = 0;
    return 1;
  }
  int BuildFileList(int) override { return 0; }
  int BuildTree(KFileTree*) override { return 87; }
  int RecoverFile(FileNode*, std::string*) override { return 87; }
  IFileStream* OpenFile(FileNode*) override { return nullptr; }

 private:
  IVolumeIO* m_pVolume = nullptr;
};

}  // namespace testsupport
