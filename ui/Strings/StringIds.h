// Ids of the program's string table (ProgramStrings.cpp).
#pragma once

constexpr int kIdsAboutBox = 101;
constexpr int kIdsMediaPlayerFailed = 102;
constexpr int kIdsScanningDevices = 118;
constexpr int kIdsDiscardResult = 176;
constexpr int kIdsNoScanResult = 177;
constexpr int kIdsDate = 195;
constexpr int kIdsFilterOff = 196;
constexpr int kIdsFilterOn = 197;
constexpr int kIdsFoundSelectedCounts = 198;
constexpr int kIdsConfirmExit = 199;
constexpr int kIdsSelectResult = 200;
constexpr int kIdsNoDevice = 202;
constexpr int kIdsPlayFailed = 203;
constexpr int kIdsResumeFailed = 204;
constexpr int kIdsNoDiscPresent = 205;
constexpr int kIdsNoDisc = 206;
constexpr int kIdsAudioTrackNoPreview = 207;
constexpr int kIdsResumeFolder = 2001;
constexpr int kIdsSelectSaveFolder = 2019;
constexpr int kIdsPleaseSelectFolder = 2020;
constexpr int kIdsPathNotExist = 2021;
constexpr int kIdsNotEnoughSpace = 2022;
constexpr int kIdsSaved = 2023;
constexpr int kIdsConfirmCancelSave = 2024;
constexpr int kIdsHoursMinutes = 2025;
constexpr int kIdsAboutMinutes = 2026;
constexpr int kIdsLessThanMinute = 2027;
constexpr int kIdsCalculatingLayout = 2028;
constexpr int kIdsConfirmStop = 2029;
// The program's own: the scanning dialog could not get its chunk buffer.
constexpr int kIdsScanBufferFailed = 2030;
constexpr int kIdsDevice = 2037;
constexpr int kIdsCapacity = 2038;
constexpr int kIdsDriveLetter = 2039;
constexpr int kIdsSelectDevice = 2040;
constexpr int kIdsInternalError = 2041;
constexpr int kIdsRecoveringFiles = 2043;
constexpr int kIdsBuildingTree = 2044;
constexpr int kIdsSelectFiles = 2046;
constexpr int kIdsImageDamaged = 2050;
constexpr int kIdsLoading = 2052;
constexpr int kIdsSelectPreviewFile = 2054;
constexpr int kIdsDirectoryNoPreview = 2055;
constexpr int kIdsEncryptedNoPreview = 2056;
constexpr int kIdsFileTooLarge = 2057;
constexpr int kIdsInvalidItem = 2058;

// Texts of the program's own, for what no other text covers.
constexpr int kIdsHelpMissing = 2090;
