// A reader for tests of the factory and of KFileSystemBase: it does nothing of its
// own, records its destruction, and opens the base's protected helpers to tests.
#pragma once

#include <string>
#include <vector>

#include "Kernel/support/IdleReader.h"

namespace testsupport {

class FakeFileSystem : public IdleReader {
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

  int RecoverFile(FileNode* node, std::string* path) override {
    return SaveContiguousFile(GetVolume(), node, *path);
  }
  IFileStream* OpenFile(FileNode* node) override { return OpenContiguousFile(node, GetVolume()); }

  using KFileSystemBase::CopySectorsToFile;
  using KFileSystemBase::CopyStreamToFile;

 private:
  int m_tag;
};

}  // namespace testsupport
