// A reader for tests of the factory and of KFileSystemBase: it does nothing of its
// own, records its destruction, and opens the base's protected helpers to tests.
#pragma once

#include <string>
#include <vector>

#include "Kernel/FileSystem/IFileSystem.h"

namespace testsupport {

class FakeFileSystem : public IFileSystem {
 public:
  explicit FakeFileSystem(int tag) : m_tag(tag) { ++Live(); }
  ~FakeFileSystem() override {
    --Live();
    Destroyed().push_back(m_tag);
  }

  static int& Live() {
    static int live = 0;
    return live;
  }
  static std::vector<int>& Destroyed() {
    static std::vector<int> destroyed;
    return destroyed;
  }

  int Tag() const { return m_tag; }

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
  int RecoverFile(FileNode* node, std::string* path) override {
    return SaveContiguousFile(m_pVolume, node, *path);
  }
  IFileStream* OpenFile(FileNode* node) override { return OpenContiguousFile(node, m_pVolume); }

  using KFileSystemBase::CopySectorsToFile;
  using KFileSystemBase::CopyStreamToFile;

 private:
  int m_tag;
  IVolumeIO* m_pVolume = nullptr;
};

}  // namespace testsupport
