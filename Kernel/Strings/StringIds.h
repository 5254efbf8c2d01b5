// Numbers of the program's string table. The engine and the user interface read
// their texts from the one table in StringTable.cpp.
#pragma once

constexpr int kStrMyDevice = 148;
constexpr int kStrLostFiles = 2076;
constexpr int kStrUnidentified = 2077;
