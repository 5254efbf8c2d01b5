// The deliverable plug-in as the program meets it: Ostrel.api in the program's folder.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <sstream>
#include <string>

#include "IRawFileTypeFactory.h"
#include "Kernel/RawScan/KRawScanMgr.h"
#include "support/TestSupport.h"

namespace {

std::string OstrelPath() { return (testsupport::BinDir() / "Ostrel.api").string(); }

// The exit status is dropped and standard error is not collected, so a command that fails shows up
// only as missing output; both tests that call this fail when nothing comes back.
std::string Capture(const std::string& command) {
  std::string output;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char chunk[4096];
    size_t got;
    while ((got = fread(chunk, 1, sizeof(chunk), pipe)) > 0) output.append(chunk, got);
    pclose(pipe);
  }
  return output;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(OstrelModule, ExportsTheFactoryAndGivesOneFactoryForEveryCall) {
  // RTLD_NOW resolves every symbol at load, so a missing one fails here and not at a later call.
  void* module = dlopen(OstrelPath().c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(module, nullptr) << dlerror();
  auto getFactory = reinterpret_cast<GetRawFileTypeFactoryFn>(dlsym(module, RAW_FILE_TYPE_FACTORY_EXPORT_NAME));
  ASSERT_NE(getFactory, nullptr);
  IRawFileTypeFactory* factory = getFactory();
  ASSERT_NE(factory, nullptr);
  EXPECT_EQ(getFactory(), factory);
  const int32_t count = factory->GetCount();
  EXPECT_GE(count, 0);
  EXPECT_LE(count, 63);
  // Valid indexes run from 0 to count - 1, so -1 and count are the nearest ones outside on either
  // side.
  EXPECT_EQ(factory->CreateFileType(-1), nullptr);
  EXPECT_EQ(factory->CreateFileType(count), nullptr);
  for (int32_t i = 0; i < count; ++i) {
    IRawFileType* type = factory->CreateFileType(i);
    ASSERT_NE(type, nullptr) << i;
    EXPECT_EQ(type->Initiate(), 1) << i;
    type->Release();
  }
  // The factory lives in the module, so the module stays.
}

TEST(OstrelModule, RegistersEveryTypeItOffersWhenLoadedFromTheProgramsFolder) {
  void* module = dlopen(OstrelPath().c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(module, nullptr) << dlerror();
  auto getFactory = reinterpret_cast<GetRawFileTypeFactoryFn>(dlsym(module, RAW_FILE_TYPE_FACTORY_EXPORT_NAME));
  ASSERT_NE(getFactory, nullptr);
  // The count read through the test's own handle is what the registry is measured against below.
  const int32_t offered = getFactory()->GetCount();

  // The folder must be set before the registry is constructed: nothing between the constructor and
  // GetTypeCount names it again.
  KRawScanMgr::SetPluginFolder(testsupport::BinDir().string());
  {
    // The inner scope destroys the registry before the folder is reset and the module looked up
    // again.
    KRawScanMgr registry;
    ASSERT_EQ(registry.GetTypeCount(), offered);
    for (int i = 0; i < offered; ++i) {
      RawFileTypeInfo info;
      ASSERT_EQ(registry.GetTypeInfo(i, &info), 1);
      // Ids follow the index order from 4096, so the type at index 3 has id 4099.
      EXPECT_EQ(info.id, 4096 + i);
      EXPECT_FALSE(info.extension.empty()) << i;
      EXPECT_FALSE(info.description.empty()) << i;
    }
  }
  KRawScanMgr::SetPluginFolder("");
  dlclose(module);
  // RTLD_NOLOAD finds only a module that is already in the process, so a handle here means it is
  // still loaded after the close above.
  void* still = dlopen(OstrelPath().c_str(), RTLD_NOW | RTLD_NOLOAD);
  EXPECT_NE(still, nullptr);
  // A successful lookup adds a reference of its own, which has to be given back.
  if (still) dlclose(still);
}

TEST(OstrelModule, NeedsOnlyTheSystemsLibraries) {
  if (!testsupport::HaveTools({"readelf"})) ORVANE_SKIP_WITHOUT_TOOLS("readelf is missing");
  const std::set<std::string> allowed = {"libc.so.6", "libstdc++.so.6", "libm.so.6", "libgcc_s.so.1",
                                         // the sanitized build's run-time checkers
                                         "libasan.so.8", "libubsan.so.1"};
  std::set<std::string> needed;
  for (const std::string& line : Lines(Capture("readelf -d '" + OstrelPath() + "'"))) {
    if (line.find("(NEEDED)") == std::string::npos) continue;
    const size_t open = line.find('['), close = line.find(']');
    ASSERT_TRUE(open != std::string::npos && close != std::string::npos) << line;
    // For "[libc.so.6]" open is 0 and close is 10, which leaves the 9 characters between the
    // brackets.
    needed.insert(line.substr(open + 1, close - open - 1));
  }
  // Without this, empty output from readelf would pass the loop below unnoticed.
  EXPECT_FALSE(needed.empty());
  for (const std::string& library : needed) EXPECT_TRUE(allowed.count(library)) << library;
}

TEST(OstrelModule, ExportsNoFunctionButTheFactory) {
  if (!testsupport::HaveTools({"nm"})) ORVANE_SKIP_WITHOUT_TOOLS("nm is missing");
  std::set<std::string> exported;
  for (const std::string& line : Lines(Capture("nm -D --defined-only -C '" + OstrelPath() + "'"))) {
    // "<address> <kind> <name>"
    std::istringstream fields(line);
    std::string address, kind, name;
    fields >> address >> kind;
    // A demangled name can hold spaces, as in "typeinfo for X", so the rest of the line is taken
    // and not one word.
    std::getline(fields >> std::ws, name);
    // The standard library's template instances and the tools' own symbols are not ours.
    if (name.rfind("std::", 0) == 0 || name.rfind("__gnu_cxx::", 0) == 0 || name.rfind("_", 0) == 0) continue;
    if (name.find("typeinfo") == 0 || name.find("vtable") == 0) continue;
    exported.insert(name);
  }
  // The -C option would show a C++ function with its parameter list; the bare name therefore also
  // shows that the export has C linkage, which dlsym by plain name relies on.
  EXPECT_EQ(exported, std::set<std::string>{"GetRawFileTypeFactory"});
}

}  // namespace
