// The names saving gives files and folders: numbered names for taken ones, and names
// cut to what the file system stores (255 bytes a component on Linux), keeping the
// extension and whole UTF-8 characters. Whole paths throughout: nothing is cut to a
// buffer's size.
#pragma once

#include <cstddef>
#include <string>

constexpr size_t kMaxNameBytes = 255;

// name, when longer than maxBytes, cut to at most maxBytes: the extension (from the
// last '.', when it is not most of the name) is kept and the part before it is cut at
// a UTF-8 character boundary.
std::string LimitFileName(const std::string& name, size_t maxBytes = kMaxNameBytes);

// The path of name (made safe) inside folder, its last component cut to fit.
std::string MakeSaveTargetPath(const std::string& folder, const char* name);

// path split into folder, base name and extension and formatted "%s%s%s(%d)%s" from
// drive (none here), folder, base name, n and extension: /out/photo.jpg and 3 give
// /out/photo(3).jpg. The base name is cut when the numbered name would be too long.
std::string MakeNumberedFileName(const std::string& path, int n);

// "%s(%d)" of a folder path: /out/Docs and 2 give /out/Docs(2), the name cut to fit.
std::string MakeNumberedFolderName(const std::string& path, int n);
