/*
 * Turns plug-in libraries into registry records. A library gives one factory, the factory is asked
 * for its recognisers by index, and one that initialises goes into a record, which holds it until
 * UnloadRawTypes releases it.
 */
#include "Kernel/RawScan/RawPluginLoader.h"

#include <cstdio>
#include <cstring>

#include "IRawFileTypeFactory.h"
#include "platform/DebugOutput.h"
#include "platform/PluginLibrary.h"

namespace {

constexpr int kTextBufferSize = 260;
constexpr const char* kPluginPattern = "*.api";

// Text of a recogniser's GetDescription or GetExtension, up to its first NUL.
template <class Getter>
std::string AskText(IRawFileType* type, Getter getter) {
  char buffer[kTextBufferSize];
  // The zero fill makes a getter that writes nothing yield an empty text, and strnlen stops at the
  // buffer's end if no NUL was written.
  std::memset(buffer, 0, sizeof(buffer));
  (type->*getter)(buffer, kTextBufferSize);
  return std::string(buffer, strnlen(buffer, sizeof(buffer)));
}

void AddTypesOf(IRawFileTypeFactory* factory, std::vector<RawFileTypeInfo>* records, int* accepted) {
  const i32 count = factory->GetCount();
  for (i32 i = 0; i < count; ++i) {
    IRawFileType* type = factory->CreateFileType(i);
    if (!type) continue;
    // The message names the line of the Initiate call, so that call must stay directly below this
    // one.
    const int initiateLine = __LINE__ + 1;
    if (type->Initiate() == 0) {
      char line[600];
      std::snprintf(line, sizeof(line), "Failed to call IRawFileType::Initiate()!\n (%s,%d)", __FILE__, initiateLine);
      platform::OutputDebugText(line);
      // No record will hold a refused recogniser, so it is released here.
      type->Release();
      continue;
    }
    RawFileTypeInfo info;
    info.description = AskText(type, &IRawFileType::GetDescription);
    info.extension = AskText(type, &IRawFileType::GetExtension);
    info.selected = 1;
    // Counts accepted types across the libraries of one load, so a refusal leaves no gap: with the
    // second of three refused, the ids are 4096 and 4097 and the next library starts at 4098.
    info.id = kFirstRawFileTypeId + *accepted;
    info.foundCount = 0;
    info.type = type;
    records->push_back(std::move(info));
    ++*accepted;
  }
}

}  // namespace

int LoadRawPlugins(const std::string& folder, std::vector<RawFileTypeInfo>* records) {
  std::string prefix = folder;
  // An empty folder gets no slash, which would make it the root directory.
  if (!prefix.empty() && prefix.back() != '/') prefix += '/';
  int accepted = 0;
  for (const std::string& name : platform::FindFiles(folder, kPluginPattern)) {
    platform::LibraryHandle library = platform::LoadLibrary(prefix + name);
    if (!library) continue;
    auto getFactory = reinterpret_cast<GetRawFileTypeFactoryFn>(
        platform::GetProcAddress(library, RAW_FILE_TYPE_FACTORY_EXPORT_NAME));
    IRawFileTypeFactory* factory = getFactory ? getFactory() : nullptr;
    if (!factory) {
      platform::FreeLibrary(library);
      continue;
    }
    // A library that gave a factory is never unloaded: its factory and recognisers
    // live in it.
    AddTypesOf(factory, records, &accepted);
  }
  return 1;
}

int UnloadRawTypes(std::vector<RawFileTypeInfo>* records) {
  // Destroying a record does not release its recogniser, so this must come before the clear.
  for (RawFileTypeInfo& info : *records) {
    if (info.type) info.type->Release();
    info.type = nullptr;
  }
  records->clear();
  return 1;
}
