// Small utilities of the engine: the system version, size texts, file-name masks and
// blank trimming.
#pragma once

#include <string>

#include "Kernel/Base/Types.h"

// The system family the start-up check asks for: 0 for Windows 9x/ME, which the
// program refuses to run on, 2 for NT 5 or later. This platform always answers 2.
int GetWindowsVersion();

// "1023B", "1.00KB", "1.00MB", "5.00GB".
void FormatSize(i64 bytes, std::string* out);

// 1 when name matches mask ('*' any run, '?' any one character), else 0.
int MatchFileMask(const char* name, const char* mask, int caseSensitive);
int MatchMaskPrefix(const char* name, const char* piece);
int FindMaskPiece(const char* name, const char* piece, int start);

// Removes leading and trailing blanks and tabs in place.
void TrimBlanks(std::string* text);
