// Small utilities of the engine: the system version, size texts, file-name masks and
// blank trimming.
#pragma once

#include <string>

#include "Kernel/Base/Types.h"

// 0 Windows 9x/ME, 1 NT before 5, 2 NT 5 or later, -1 anything else. This platform
// answers as the NT family does.
int GetWindowsVersion();

// "1023B", "1.00KB", "1.00MB", "5.00GB".
void FormatSize(i64 bytes, std::string* out);

// 1 when name matches mask ('*' any run, '?' any one character), else 0.
int MatchFileMask(const char* name, const char* mask, int caseSensitive);
int MatchMaskPrefix(const char* name, const char* piece);
int FindMaskPiece(const char* name, const char* piece, int start);

// Removes leading and trailing blanks and tabs in place.
void TrimBlanks(std::string* text);
