#include "ui/Save/SaveNames.h"

#include <cstdio>
#include <vector>

#include "Kernel/FileSystem/SafeFileName.h"

namespace {

// Formats with a buffer as large as the text needs.
template <typename... Args>
std::string Format(const char* format, Args... args) {
  const int size = std::snprintf(nullptr, 0, format, args...);
  if (size <= 0) return std::string();
  std::vector<char> text(static_cast<size_t>(size) + 1);
  std::snprintf(text.data(), text.size(), format, args...);
  return std::string(text.data(), static_cast<size_t>(size));
}

bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The first bytes of text, at most maxBytes, not ending inside a UTF-8 character.
std::string CutAtCharacter(const std::string& text, size_t maxBytes) {
  if (text.size() <= maxBytes) return text;
  size_t end = maxBytes;
  while (end > 0 && IsContinuationByte(text[end])) --end;
  return text.substr(0, end);
}

struct SplitPath {
  std::string folder;  // up to and including the last '/'
  std::string base;
  std::string extension;  // from the last '.' of the name, or empty
};

SplitPath Split(const std::string& path) {
  SplitPath split;
  const size_t slash = path.rfind('/');
  const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  split.folder = path.substr(0, nameStart);
  const std::string name = path.substr(nameStart);
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos) {
    split.base = name;
  } else {
    split.base = name.substr(0, dot);
    split.extension = name.substr(dot);
  }
  return split;
}

// An extension that would leave less than half of the name for the base is not
// treated as one: the whole name is cut instead.
bool KeepsExtension(const std::string& extension, size_t maxBytes) {
  return !extension.empty() && extension.size() <= maxBytes / 2;
}

}  // namespace

std::string LimitFileName(const std::string& name, size_t maxBytes) {
  if (name.size() <= maxBytes) return name;
  const SplitPath split = Split(name);
  if (!KeepsExtension(split.extension, maxBytes)) return CutAtCharacter(name, maxBytes);
  return CutAtCharacter(split.base, maxBytes - split.extension.size()) + split.extension;
}

std::string MakeSaveTargetPath(const std::string& folder, const char* name) {
  return BuildDestinationPath(folder, LimitFileName(MakeSafeFileName(name)).c_str());
}

std::string MakeNumberedFileName(const std::string& path, int n) {
  SplitPath split = Split(path);
  const std::string number = Format("(%d)", n);
  if (!KeepsExtension(split.extension, kMaxNameBytes)) {
    split.base += split.extension;
    split.extension.clear();
  }
  const size_t room = kMaxNameBytes - number.size() - split.extension.size();
  split.base = CutAtCharacter(split.base, room);
  const char* drive = "";
  return Format("%s%s%s(%d)%s", drive, split.folder.c_str(), split.base.c_str(), n,
                split.extension.c_str());
}

std::string MakeNumberedFolderName(const std::string& path, int n) {
  const size_t slash = path.rfind('/');
  const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  const std::string number = Format("(%d)", n);
  const std::string name = CutAtCharacter(path.substr(nameStart), kMaxNameBytes - number.size());
  return Format("%s(%d)", (path.substr(0, nameStart) + name).c_str(), n);
}
