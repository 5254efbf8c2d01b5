// The shell's small icons for the raw file-type tree: folders and files by extension.
// They come from the platform's file icon provider.
#pragma once

#include <QIcon>
#include <string>

// The folder icon, open or closed.
QIcon SysFolderIcon(bool open);
// The icon of a file with extension ext (no dot).
QIcon SysExtIcon(const std::string& ext);
