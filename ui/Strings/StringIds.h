// Ids of the program's string table (ProgramStrings.cpp).
//
// Ids below 3000 are the resource table's texts, under the numbers the engine and the
// windows have always used. The program's own texts (window titles, labels, buttons,
// menus and messages that no resource id covers) take ids 3000-3999 and nothing else,
// so that they never meet a resource id: new ones go into that range.
#pragma once

constexpr int kIdsAboutBox = 101;
constexpr int kIdsMediaPlayerFailed = 102;
constexpr int kIdsScanningDevices = 118;
// The advanced filter dialog's date kind and its pattern presets.
constexpr int kIdsDateModified = 126;
constexpr int kIdsPatternsOffice = 127;
constexpr int kIdsPatternsMedia = 128;
constexpr int kIdsPatternsPictures = 129;
constexpr int kIdsPatternsPdfFlash = 130;
constexpr int kIdsPatternsArchives = 131;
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

// The program's own texts (3000-3999), by window.
constexpr int kFirstProgramStringId = 3000;
constexpr int kLastProgramStringId = 3999;
// Shared: the program's name (main window title, message box caption) and buttons.
constexpr int kIdsAppName = 3000;
constexpr int kIdsOk = 3001;
constexpr int kIdsCancel = 3002;
constexpr int kIdsOkKey = 3003;
constexpr int kIdsCancelKey = 3004;
// Main window: the preview menu, help, quick help, About.
constexpr int kIdsPreviewAsImage = 3010;
constexpr int kIdsPreviewAsVideoAudio = 3011;
constexpr int kIdsPreviewAsText = 3012;
constexpr int kIdsHelpMissing = 3013;
constexpr int kIdsQuickHelpMissing = 3014;
constexpr int kIdsAboutTitle = 3015;
constexpr int kIdsAboutVersion = 3016;
// Progress and waiting windows.
constexpr int kIdsProgressTitle = 3020;
constexpr int kIdsPleaseWait = 3021;
constexpr int kIdsFiltering = 3022;
// Scanning dialog.
constexpr int kIdsScanningTitle = 3030;
constexpr int kIdsPercentNotYet = 3031;
constexpr int kIdsSectorNotYet = 3032;
constexpr int kIdsIsoJolietFiles = 3033;
constexpr int kIdsUdfFiles = 3034;
constexpr int kIdsFatFiles = 3035;
constexpr int kIdsRawFiles = 3036;
constexpr int kIdsTotalFilesFound = 3037;
constexpr int kIdsRemainingTime = 3038;
constexpr int kIdsWhatIsRaw = 3039;
constexpr int kIdsRawExplained = 3040;
constexpr int kIdsResultSavedNote = 3041;
// The scanning dialog could not get its chunk buffer.
constexpr int kIdsScanBufferFailed = 3042;
// Wizard frame and pages.
constexpr int kIdsWizardTitle = 3050;
constexpr int kIdsBack = 3051;
constexpr int kIdsNext = 3052;
constexpr int kIdsWelcomeText = 3053;
constexpr int kIdsContinueText = 3054;
constexpr int kIdsNewScan = 3055;
constexpr int kIdsLoadResult = 3056;
constexpr int kIdsLoadResultTitle = 3060;
constexpr int kIdsLoadResultPrompt = 3061;
constexpr int kIdsSelectDeviceTitle = 3065;
constexpr int kIdsInsertDiscPrompt = 3066;
constexpr int kIdsRefresh = 3067;
constexpr int kIdsMethodTitle = 3070;
constexpr int kIdsQuickScan = 3071;
constexpr int kIdsFullScan = 3072;
constexpr int kIdsQuickScanText = 3073;
constexpr int kIdsFullScanText = 3074;
constexpr int kIdsMethodHint = 3075;
constexpr int kIdsDeepScanTitle = 3080;
constexpr int kIdsDeepScanText = 3081;
constexpr int kIdsUseDeepScan = 3082;
constexpr int kIdsNoDeepScan = 3083;
// Advanced filter dialog.
constexpr int kIdsFilterTitle = 3090;
constexpr int kIdsUseFilter = 3091;
constexpr int kIdsNoFilter = 3092;
constexpr int kIdsByName = 3093;
constexpr int kIdsBySize = 3094;
constexpr int kIdsByDate = 3095;
constexpr int kIdsShowLost = 3096;
constexpr int kIdsShowNormal = 3097;
constexpr int kIdsFrom = 3098;
constexpr int kIdsTo = 3099;
constexpr int kIdsKb = 3100;
constexpr int kIdsDateColon = 3101;
constexpr int kIdsEnterInteger = 3102;
constexpr int kIdsBadParameter = 3103;
// Save settings.
constexpr int kIdsSaveSettingTitle = 3110;
constexpr int kIdsRecoverTo = 3111;
constexpr int kIdsBrowse = 3112;
constexpr int kIdsFreeSpace = 3113;
constexpr int kIdsRequiredSpace = 3114;
// Saving dialog and its closing messages.
constexpr int kIdsSavingTitle = 3120;
constexpr int kIdsSelectedFiles = 3121;
constexpr int kIdsRecoveredFiles = 3122;
constexpr int kIdsCurrentFile = 3123;
constexpr int kIdsDiskFullStopped = 3124;
constexpr int kIdsFilesNotSaved = 3125;
constexpr int kIdsMoreFailures = 3126;
constexpr int kIdsReasonNameTaken = 3127;
constexpr int kIdsReasonDiskFull = 3128;
constexpr int kIdsReasonAccessDenied = 3129;
constexpr int kIdsReasonNoFolder = 3130;
constexpr int kIdsReasonIoError = 3131;
constexpr int kIdsReasonError = 3132;
// Files written with zeros where the disc could not be read: after a save of every
// selected file, after the list of failures, and the amount on each file's line.
constexpr int kIdsSavedWithZeros = 3133;
constexpr int kIdsFilesWithZeros = 3134;
constexpr int kIdsZerosAmount = 3135;
// Preview windows.
constexpr int kIdsViewAsImage = 3140;
constexpr int kIdsViewAsAudioVideo = 3141;
constexpr int kIdsViewAsText = 3142;
