// A scratch folder of plug-ins that the registry loads from while the object lives, with
// the log of every call the test plug-ins saw.
#pragma once

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Kernel/RawScan/KRawScanMgr.h"
#include "support/TestSupport.h"

class PluginFolder {
 public:
  PluginFolder() {
    setenv("ORVANE_TEST_PLUGIN_LOG", LogPath().c_str(), 1);
    KRawScanMgr::SetPluginFolder(m_Dir.path().string());
  }
  ~PluginFolder() {
    KRawScanMgr::SetPluginFolder("");
    unsetenv("ORVANE_TEST_PLUGIN_LOG");
  }

  // Copies a built test plug-in (first, second, empty, null_factory, no_export) under a
  // name. Each copy is a module of its own, so no state carries over between tests.
  void AddPlugin(const std::string& built, const std::string& as) const {
    std::filesystem::copy_file(std::filesystem::path(ORVANE_TEST_PLUGIN_DIR) / (built + ".api"), m_Dir / as);
  }
  void AddFile(const std::string& name, const std::string& text) const { testsupport::WriteWholeFile(m_Dir / name, text); }
  std::string PathOf(const std::string& name) const { return (m_Dir / name).string(); }
  std::string Path() const { return m_Dir.path().string(); }

  // True while the module at name is loaded in this process.
  bool IsLoaded(const std::string& name) const {
    void* handle = dlopen(PathOf(name).c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!handle) return false;
    dlclose(handle);
    return true;
  }

  std::vector<std::string> TakeEvents() const {
    std::vector<std::string> events;
    std::ifstream in(LogPath());
    for (std::string line; std::getline(in, line);) events.push_back(line);
    std::filesystem::remove(LogPath());
    return events;
  }

 private:
  std::string LogPath() const { return (m_Dir / "calls.log").string(); }

  testsupport::ScratchDir m_Dir;
};
