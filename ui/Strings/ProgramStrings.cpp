/*
 * Turns a text id into the words the program displays. LoadProgramString searches kStrings by
 * binary search and passes an id it does not find to LoadEngineString, so callers need not know
 * which table holds a text. UiString and UiPathString are built on that lookup and differ in what
 * they return: a decoded QString, or one whose backslashes have become slashes. The search depends
 * on the order of the table, which the compiler checks through IsSorted. The table is constant
 * data fixed at compile time, so the lookup in it needs no set-up call and changes no state.
 */
#include "ui/Strings/ProgramStrings.h"

#include <algorithm>
#include <iterator>

#include "Kernel/Strings/StringTable.h"
#include "ui/Strings/StringIds.h"

namespace {

// One row of the table, an id and its text. Rows are written with the kIds names of StringIds.h,
// so a new text needs its constant there and a row here at the place its number gives it, not at
// the end or beside a related text.
struct UiStringEntry {
  // The search key. No two rows may share one, because the search stops at a single row and a
  // second row with the same id could not be reached.
  int id;
  // UTF-8 text, stored with its placeholders unfilled; the lookup returns it as it stands. Rows
  // with ids below 3000 use printf marks (%d, %s), rows from 3000 on use QString marks (%1, %2).
  // The caller must fill a text in the matching way: QString::arg does not replace a %d, and
  // printf-style formatting does not understand %1. Changing the number, order or kind of the
  // marks in a row means changing the code that fills them.
  const char* text;
};

// Kept in ascending id order for the binary search below.
constexpr UiStringEntry kStrings[] = {
    {kIdsAboutBox, "&About Orvane..."},
    {kIdsMediaPlayerFailed, "Failed to create Microsoft Media Player OCX."},
    {kIdsScanningDevices, "Scanning attached devices..."},
    {kIdsDateModified, "Modified"},
    {kIdsPatternsOffice, "*.doc,*.xls,*.ppt,*.pub"},
    {kIdsPatternsMedia, "*.mp3,*.wav,*.avi,*.mpg"},
    {kIdsPatternsPictures, "*.jpg,*.gif,*.png,*.psd,*.tif"},
    {kIdsPatternsPdfFlash, "*.pdf,*.swf"},
    {kIdsPatternsArchives, "*.zip,*.rar,*.cab"},
    {kIdsDiscardResult,
     "Starting a new scan will close the current search results. Do you want to continue anyway?"},
    {kIdsNoScanResult, "No scan result! Please start with a new scan or load a scan result first!"},
    {kIdsDate, "Date"},
    {kIdsFilterOff, "Filter: OFF"},
    {kIdsFilterOn, "Filter: ON"},
    {kIdsFoundSelectedCounts, "Found files:%d (%s)    Selected files:%d (%s)"},
    {kIdsConfirmExit, "Are you sure exit Orvane?"},
    {kIdsSelectResult, "Please select a result to load!"},
    {kIdsNoDevice,
     "Sorry, Orvane cannot find any attached device!\nPlease make sure that you have administrator "
     "privileges."},
    {kIdsPlayFailed, "Failed to play the specified file."},
    {kIdsResumeFailed,
     "Failed to resume the specified scan result!\nPlease make sure the disc you like to recover has "
     "been inserted in the device."},
    {kIdsNoDiscPresent,
     "No disc present!\nPlease click 'Refresh' button to refresh the device list after you insert a "
     "disc into the drive."},
    {kIdsNoDisc, "(No Disc)"},
    {kIdsAudioTrackNoPreview, "An audio track can not be previewed!"},
    {kIdsResumeFolder, "%s\\ResumeRecovery"},
    {kIdsSelectSaveFolder, "Select a folder to store the selected files."},
    {kIdsPleaseSelectFolder, "Please select a folder to store the selected files."},
    {kIdsPathNotExist, "The path is not exist.\nPlease choose an exist folder."},
    {kIdsNotEnoughSpace,
     "The specified drive is not enough space to store the selected file.\nPlease choose a drive "
     "again."},
    {kIdsSaved, "OK! The selected files have been saved to '%s'."},
    {kIdsConfirmCancelSave, "Are you sure cancel saving?"},
    {kIdsHoursMinutes, "%d hours %d minutes"},
    {kIdsAboutMinutes, "about %d minutes"},
    {kIdsLessThanMinute, "less than 1 minute."},
    {kIdsCalculatingLayout, "Calculating partition layout..."},
    {kIdsConfirmStop, "Are you sure you want to STOP the search?"},
    {kIdsDevice, "Device"},
    {kIdsCapacity, "Capacity"},
    {kIdsDriveLetter, "Drive Letter"},
    {kIdsSelectDevice, "Select a device to recover please."},
    {kIdsInternalError, "Internal error!\nPlease click 'Refresh' button to scan attached devices again."},
    {kIdsRecoveringFiles, "Recovering files from file system..."},
    {kIdsBuildingTree, "Building virtual file system in memory..."},
    {kIdsSelectFiles, "Please select files you want to recover."},
    {kIdsImageDamaged, "The image is damaged or the file format is not supported by image viewer."},
    {kIdsLoading, "Loading..."},
    {kIdsSelectPreviewFile, "Please select a file to preview."},
    {kIdsDirectoryNoPreview, "A directory can not be previewed!"},
    {kIdsEncryptedNoPreview, "A NTFS encrypted file can not be previewed!"},
    {kIdsFileTooLarge, "The file is too large to preview! (File size can not exceed 25 MB)"},
    {kIdsInvalidItem, "The parameters of the select item are invalid!"},
    // The program's own texts (ids 3000-3999, StringIds.h).
    {kIdsAppName, "Orvane"},
    {kIdsOk, "OK"},
    {kIdsCancel, "Cancel"},
    {kIdsOkKey, "&OK"},
    {kIdsCancelKey, "&Cancel"},
    {kIdsPreviewAsImage, "Preview as image"},
    {kIdsPreviewAsVideoAudio, "Preview as video/audio"},
    {kIdsPreviewAsText, "Preview as text"},
    {kIdsHelpMissing, "The help file %1 is not installed."},
    {kIdsQuickHelpMissing, "The quick-help page %1 cannot be opened."},
    {kIdsAboutTitle, "About Orvane"},
    {kIdsAboutVersion, "Orvane V2.1.1"},
    {kIdsProgressTitle, "Progress..."},
    {kIdsPleaseWait, "It may take a few minutes. Please wait..."},
    {kIdsFiltering, "Filtering the list of recovered files, please wait..."},
    {kIdsScanningTitle, "Scanning device..."},
    {kIdsPercentNotYet, "progress..."},
    {kIdsSectorNotYet, "current sector..."},
    {kIdsIsoJolietFiles, "ISO9660 & Joliet Files:"},
    {kIdsUdfFiles, "UDF Files:"},
    {kIdsFatFiles, "FAT Files:"},
    {kIdsRawFiles, "RAW Files:"},
    {kIdsTotalFilesFound, "Total Files Found:"},
    {kIdsRemainingTime, "Remaining Time:"},
    {kIdsWhatIsRaw, "What is RAW file?"},
    {kIdsRawExplained,
     "Files which are found using the information about typeical features of their data structures. It is the "
     "result of Deep Scan function."},
    {kIdsResultSavedNote, "To avoid scan a second time, the scan result will be saved automatically."},
    {kIdsScanBufferFailed, "Not enough memory to read the device. Please close other programs and try again."},
    {kIdsWizardTitle, "Orvane - Wizard"},
    {kIdsBack, "< Back"},
    {kIdsNext, "Next >"},
    {kIdsWelcomeText,
     "Welcome to Orvane - Wizard.\n\nThis Wizard helps you recover your lost photos easily and quickly.\n\nWith 3 "
     "simple steps you can start recovering your photos with ease and leave the rest of the job to Orvane."},
    {kIdsContinueText, "To continue, click Next."},
    {kIdsNewScan, "Start with a new scan."},
    {kIdsLoadResult, "Load previous automaticly saved scan result."},
    {kIdsLoadResultTitle, "Load scan result"},
    {kIdsLoadResultPrompt, "Select the scan result you want to load:"},
    {kIdsSelectDeviceTitle, "Select the device you want to recover:"},
    {kIdsInsertDiscPrompt, "Please insert the disk to CD/DVD drive, and then click 'Refresh' button."},
    {kIdsRefresh, "&Refresh"},
    {kIdsMethodTitle, "Choose a recovery method"},
    {kIdsQuickScan, "Quick Scan"},
    {kIdsFullScan, "Full Scan"},
    {kIdsQuickScanText, "Quick scan can list the files and directories of your CD and DVD quickly."},
    {kIdsFullScanText,
     "Full Scan will search each track of the CD and DVD to recover data. It takes longer compare to Quick Scan but "
     "Full Scan has more data recovery capabilities."},
    {kIdsMethodHint, "Always use Quick Scan first to recover your data before you try Full scan."},
    {kIdsDeepScanTitle, "Deep Scan Settings"},
    {kIdsDeepScanText,
     "Deep Scan uses file internal format to search your data. It offers more powerful data recovery ability."},
    {kIdsUseDeepScan, "Use Deep Scan function (Recovers files by Deep Scan and file system information.)"},
    {kIdsNoDeepScan, "Do not use Deep Scan function (Recovers files by file system information only.)"},
    {kIdsFilterTitle, "Advanced filter"},
    {kIdsUseFilter, "Use filter"},
    {kIdsNoFilter, "Do not use filter"},
    {kIdsByName, "By Filename/Extension:"},
    {kIdsBySize, "By Size:"},
    {kIdsByDate, "By Date:"},
    {kIdsShowLost, "Show lost and deleted files."},
    {kIdsShowNormal, "Show normal files."},
    {kIdsFrom, "From"},
    {kIdsTo, "to"},
    {kIdsKb, "KB"},
    {kIdsDateColon, ":"},
    {kIdsEnterInteger, "Please enter an integer."},
    {kIdsBadParameter, "Failed to get parameter! Please input again."},
    {kIdsSaveSettingTitle, "Recovery Path Setting"},
    {kIdsRecoverTo, "Recover To:"},
    {kIdsBrowse, "..."},
    {kIdsFreeSpace, "Free Space:"},
    {kIdsRequiredSpace, "Required Space:"},
    {kIdsSavingTitle, "Saving Files..."},
    {kIdsSelectedFiles, "Selected files:"},
    {kIdsRecoveredFiles, "Recoverd files:"},
    {kIdsCurrentFile, "Current file:"},
    {kIdsDiskFullStopped,
     "The disk is full: '%1' could not be saved, and saving has stopped.\n%2 of the %3 selected files were saved to "
     "'%4'."},
    {kIdsFilesNotSaved, "%1 of the selected files could not be saved to '%2':\n"},
    {kIdsMoreFailures, "... and %1 more"},
    {kIdsReasonNameTaken, "every numbered name is taken"},
    {kIdsReasonDiskFull, "the disk is full"},
    {kIdsReasonAccessDenied, "access denied"},
    {kIdsReasonNoFolder, "the folder could not be made"},
    {kIdsReasonIoError, "I/O error"},
    {kIdsReasonError, "error %1"},
    {kIdsViewAsImage, "View as Image"},
    {kIdsViewAsAudioVideo, "View as Audio/Video"},
    {kIdsViewAsText, "View as Text"},
};

// Compares each row with the one before it, so the loop starts at 1. It is constexpr so that the
// static_assert below can run it during compilation; it costs nothing when the program runs.
constexpr bool IsSorted() {
  for (size_t i = 1; i < std::size(kStrings); ++i) {
    // The test is >= and not >, so equal ids fail as well as falling ones. Rows 131 and 176 side
    // by side pass; 176 before 131 fails, and so does 2029 followed by another 2029.
    if (kStrings[i - 1].id >= kStrings[i].id) return false;
  }
  return true;
}
// A row put in the wrong place stops the build here. Without this check the binary search could
// walk past a row that exists, and the text would be looked for in the engine's table instead.
static_assert(IsSorted(), "string table must be in ascending id order without repeats");

}  // namespace

// The program's table is asked first, so its text wins if the engine's table has the same id. The
// pointer returned from this table is to a string literal: it stays valid for the whole run and
// must not be freed or written to.
const char* LoadProgramString(int id) {
  const auto* end = std::end(kStrings);
  // Finds the first row whose id is not less than the wanted one, which need not be the wanted
  // row. For 2029 it stops on the row 2029; for 201, which has no row, it stops on 202; for an id
  // above the last row it gives end.
  const auto* it = std::lower_bound(std::begin(kStrings), end, id,
                                    [](const UiStringEntry& e, int value) { return e.id < value; });
  // The comparison with end has to come first, since end is no row and may not be read. The id is
  // then compared because the search may have stopped on a neighbour: 201 stops on 202, fails here
  // and goes on to the engine's table.
  if (it != end && it->id == id) return it->text;
  return LoadEngineString(id);
}

// Makes a new QString on each call, copying the text up to its closing zero, so the caller may
// change or fill the result without touching the table. A text that came from the engine's table
// is decoded as UTF-8 too.
QString UiString(int id) { return QString::fromUtf8(LoadProgramString(id)); }

// Replaces every backslash in the text, so "%s\ResumeRecovery" becomes "%s/ResumeRecovery". This
// happens before the caller fills in %s, so the folder put there later is not converted. Line
// breaks in a text are unaffected, because \n in the source is already a single newline character
// in memory.
QString UiPathString(int id) { return UiString(id).replace(QLatin1Char('\\'), QLatin1Char('/')); }
