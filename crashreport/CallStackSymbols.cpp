// The symbolising half of a walk, run in the forked child (see CallStackWalker.h).
#include <cxxabi.h>
#include <dlfcn.h>
#include <dwarf.h>
#include <elfutils/libdw.h>
#include <elfutils/libdwfl.h>
#include <link.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "crashreport/CallStackArea.h"
#include "crashreport/SignalSafeText.h"

namespace crashreport {

namespace {

// Called by dl_iterate_phdr once per loaded object; a nonzero result ends the iteration, which is
// how a full table stops it.
int ListModule(struct dl_phdr_info* info, size_t, void* argument) {
  auto& area = *static_cast<CallStackArea*>(argument);
  const uint32_t index = area.modulesListed.load();
  if (index >= kMaxCallStackModules) return 1;
  // The module spans from its lowest loaded segment to the end of its highest. Segments at 0
  // (0x1000 bytes) and at 0x3000 (0x500 bytes) give size 0x3500, gaps included.
  uint64_t lowest = UINT64_MAX;
  uint64_t highest = 0;
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& header = info->dlpi_phdr[i];
    if (header.p_type != PT_LOAD) continue;
    lowest = std::min<uint64_t>(lowest, header.p_vaddr);
    highest = std::max<uint64_t>(highest, header.p_vaddr + header.p_memsz);
  }
  // Without a loadable segment the start values remain, so the object is skipped and the iteration
  // goes on.
  if (lowest >= highest) return 0;
  CallStackModule& module = area.modules[index];
  module.base = info->dlpi_addr + lowest;
  module.size = highest - lowest;
  if (info->dlpi_name && info->dlpi_name[0] != '\0') {
    CopyText(module.path, sizeof(module.path), info->dlpi_name);
  } else {
    // The program itself has no name in the list.
    const ssize_t length = ::readlink("/proc/self/exe", module.path, sizeof(module.path) - 1);
    module.path[length > 0 ? length : 0] = '\0';
  }
  area.modulesListed.store(index + 1);
  return 0;
}

// The first listed module whose range holds the address, or nullptr. Subtracting the base, rather
// than adding the size to it, cannot overflow; the end of the range is outside.
const CallStackModule* ModuleHolding(const CallStackArea& area, uint64_t address) {
  const uint32_t count = area.modulesListed.load();
  for (uint32_t i = 0; i < count && i < kMaxCallStackModules; ++i) {
    const CallStackModule& module = area.modules[i];
    if (address >= module.base && address - module.base < module.size) return &module;
  }
  return nullptr;
}

// A source path as the compiler recorded it may be relative to the folder it compiled
// in; the report names it in full.
std::string FullSourcePath(Dwfl_Line* line, const char* source) {
  if (source[0] == '/') return source;
  Dwarf_Die* unit = dwfl_linecu(line);
  Dwarf_Attribute attribute{};
  const char* folder = unit && dwarf_attr(unit, DW_AT_comp_dir, &attribute) ? dwarf_formstring(&attribute) : nullptr;
  // Without an absolute folder the path stays as recorded. Otherwise "../a/b.cpp" compiled in
  // "/src/build" becomes "/src/a/b.cpp", worked out on the text alone without touching the disk.
  if (!folder || folder[0] != '/') return source;
  return (std::filesystem::path(folder) / source).lexically_normal().string();
}

const char* BaseName(const char* path) {
  const char* slash = std::strrchr(path, '/');
  return slash ? slash + 1 : path;
}

// Fills one record from three sources, in order: the module list, the dynamic symbols through
// dladdr, then libdwfl, whose name replaces the earlier one when it has any. What a later source
// lacks, the earlier one still supplies.
void DescribeFrame(CallStackArea& area, Dwfl* dwfl, uint32_t index) {
  CallStackFrame& frame = area.frames[index];
  // The area is used again by later walks, so whatever an earlier walk left in this record has to
  // go first.
  frame = CallStackFrame{};
  frame.programCounter = area.programCounters[index];
  if (frame.programCounter == 0) return;
  // A return address points after its call; the call itself is the frame's place.
  const uint64_t place = area.exactAddress[index] ? frame.programCounter : frame.programCounter - 1;

  if (const CallStackModule* module = ModuleHolding(area, place)) {
    CopyText(frame.loadedImageName, sizeof(frame.loadedImageName), module->path);
    frame.imageBase = module->base;
  }
  Dl_info info{};
  if (::dladdr(reinterpret_cast<void*>(place), &info) != 0) {
    // Only for an address outside the listed modules, such as one in an object beyond the table's
    // limit.
    if (frame.loadedImageName[0] == '\0' && info.dli_fname) {
      CopyText(frame.loadedImageName, sizeof(frame.loadedImageName), info.dli_fname);
      frame.imageBase = reinterpret_cast<uint64_t>(info.dli_fbase);
    }
    if (info.dli_sname) {
      CopyText(frame.symbolName, sizeof(frame.symbolName), info.dli_sname);
      // Counted from the looked-up place, so for a return address it is one less than the return
      // address's own offset.
      frame.displacement = place - reinterpret_cast<uint64_t>(info.dli_saddr);
    }
  }
  CopyText(frame.moduleName, sizeof(frame.moduleName), BaseName(frame.loadedImageName));
  frame.symbolType = "ELF";

  if (Dwfl_Module* module = dwfl ? dwfl_addrmodule(dwfl, place) : nullptr) {
    // The full symbol table knows the functions the dynamic one leaves out.
    GElf_Off offset = 0;
    GElf_Sym symbol{};
    if (const char* name = dwfl_module_addrinfo(module, place, &offset, &symbol, nullptr, nullptr, nullptr)) {
      CopyText(frame.symbolName, sizeof(frame.symbolName), name);
      frame.displacement = offset;
    }
    Dwarf_Addr bias = 0;
    if (dwfl_module_getdwarf(module, &bias)) frame.symbolType = "DWARF";
    if (Dwfl_Line* line = dwfl_module_getsrc(module, place)) {
      Dwarf_Addr lineAddress = 0;
      int lineNumber = 0;
      if (const char* source = dwfl_lineinfo(line, &lineAddress, &lineNumber, nullptr, nullptr, nullptr)) {
        CopyText(frame.sourceFileName, sizeof(frame.sourceFileName), FullSourcePath(line, source).c_str());
        frame.lineNumber = lineNumber > 0 ? static_cast<uint32_t>(lineNumber) : 0;
        // dwfl_lineinfo gives the line's address as loaded, so it can be taken from place without
        // applying the bias.
        frame.lineDisplacement = static_cast<uint32_t>(place - lineAddress);
      }
    }
  }

  if (frame.symbolName[0] != '\0') {
    int status = 0;
    // A plain C name does not demangle; both undecorated names then stay empty and ReportFrame
    // falls back to symbolName.
    char* demangled = abi::__cxa_demangle(frame.symbolName, nullptr, nullptr, &status);
    if (status == 0 && demangled) {
      CopyText(frame.fullyUndecoratedName, sizeof(frame.fullyUndecoratedName), demangled);
      CopyNameWithoutParameters(frame.undecoratedName, sizeof(frame.undecoratedName), demangled);
    }
    std::free(demangled);
  }
}

}  // namespace

// For "ns::f(int (*)(char)) const" the scan starts at the last ')', goes to depth 2 twice and
// reaches 0 at the '(' after f, leaving "ns::f". Without parentheses the whole name is copied. The
// capacity must be at least 1, as capacity - 1 is unsigned.
void CopyNameWithoutParameters(char* destination, uint32_t capacity, const char* demangled) {
  const size_t length = std::strlen(demangled);
  size_t end = length;
  // Match the last ')' back to its '(' : the parameter list, whatever parentheses the
  // name itself holds ("(anonymous namespace)", function-pointer parameters).
  const char* close = std::strrchr(demangled, ')');
  if (close) {
    int depth = 0;
    // Starts on the ')' itself; testing before the decrement lets the unsigned index reach 0
    // without wrapping.
    for (size_t i = static_cast<size_t>(close - demangled) + 1; i-- > 0;) {
      if (demangled[i] == ')') ++depth;
      if (demangled[i] == '(' && --depth == 0) {
        end = i;
        break;
      }
    }
  }
  const size_t copied = std::min<size_t>(end, capacity - 1);
  std::memcpy(destination, demangled, copied);
  destination[copied] = '\0';
}

void FillCallStackSymbols(CallStackArea& area, const char* callerSearchPath, int options) {
  // The debug information comes from this machine only: no network fetch in a dying
  // program.
  ::unsetenv("DEBUGINFOD_URLS");
  const char* user = std::getenv("USER");
  CopyText(area.userName, sizeof(area.userName), user ? user : "");

  ::dl_iterate_phdr(ListModule, &area);

  // Separate debug files: the caller's folders, then beside each module, its .debug
  // folder and /usr/lib/debug.
  std::string searchPath;
  // Left null when there is neither a caller's path nor the option; libdwfl then uses its built-in
  // search path.
  char* searchPathForLibrary = nullptr;
  if (callerSearchPath || (options & kCallStackBuildSearchPath)) {
    if (callerSearchPath && *callerSearchPath) searchPath = std::string(callerSearchPath) + ":";
    // The empty element before the first colon stands for the module's own folder. A caller's
    // "/opt/dbg" gives "/opt/dbg::.debug:/usr/lib/debug".
    searchPath += ":.debug:/usr/lib/debug";
    searchPathForLibrary = searchPath.data();
  }
  CopyText(area.searchPath, sizeof(area.searchPath), searchPath.c_str());

  // libdwfl keeps pointers to this structure and to the search path, so both must stay alive and
  // unchanged until the last frame is described.
  Dwfl_Callbacks callbacks{};
  callbacks.find_elf = dwfl_linux_proc_find_elf;
  callbacks.find_debuginfo = dwfl_standard_find_debuginfo;
  callbacks.debuginfo_path = &searchPathForLibrary;
  Dwfl* dwfl = dwfl_begin(&callbacks);
  if (dwfl) {
    dwfl_report_begin(dwfl);
    // The forked child has the parent's mappings, so reporting itself puts the modules at the
    // addresses the parent recorded.
    const int reported = dwfl_linux_proc_report(dwfl, ::getpid());
    dwfl_report_end(dwfl, nullptr, nullptr);
    if (reported == 0) area.symbolsReady.store(1);
  }

  // Runs even when libdwfl could not be set up: frames then still get their module and dynamic
  // symbol.
  for (uint32_t i = 0; i < area.frameCount && i < kMaxCallStackFrames; ++i) {
    DescribeFrame(area, dwfl, i);
    area.framesDone.store(i + 1);
  }
}

}  // namespace crashreport
