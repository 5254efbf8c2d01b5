// Type ids of the file-system readers, as the factory makes them and a scan-result
// file records them.
#pragma once

constexpr int kFileSystemFat = 2;
constexpr int kFileSystemDeepScan = 4;
constexpr int kFileSystemIso9660 = 5;
constexpr int kFileSystemJoliet = 6;
constexpr int kFileSystemUdf = 7;
constexpr int kFileSystemOpticalDisc = 8;
// The answer for a reader or an index that is not registered.
constexpr int kFileSystemNone = 9;
