// Names the Deep Scan gives its nodes.
#pragma once

#include <string>

// The Deep Scan's root folder.
inline constexpr const char kRawRootName[] = "(Files found via Deep Scan)";

// Room for the names of the root and of the type folders, so that the end of a scan
// can write a folder's final name in place.
inline constexpr int kRawFolderNameRoom = 260;

// "Recoverd_%s_file(%d).%s" with the extension, the count and the extension again.
// An extension too long for a name that a scan-result file can carry is cut, and
// path separators in it become '_', so that the name is always one plain file name.
std::string FormatRawHitName(const char* extension, int count);

// "%s(%d)" with the description and the count, cut to kRawFolderNameRoom characters
// by shortening the description, so that the count always shows.
std::string FormatRawFolderName(const char* description, int count);
