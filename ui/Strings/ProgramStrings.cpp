#include "ui/Strings/ProgramStrings.h"

#include "Kernel/Strings/SortedStringTable.h"
#include "Kernel/Strings/StringTable.h"
#include "ui/Strings/StringIds.h"

namespace {

// In ascending id order: FindStringById searches it by halves.
constexpr StringEntry kStrings[] = {
    {kIdsAboutBox, "&About Orvane..."},
    {kIdsMediaPlayerFailed, "Failed to create Microsoft Media Player OCX."},
    {kIdsScanningDevices, "Scanning attached devices..."},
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
    {kIdsScanBufferFailed, "Not enough memory to read the device. Please close other programs and try again."},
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
    // The program's own texts (no id of the table above covers them).
    {kIdsHelpMissing, "The help file %1 is not installed."},
};

static_assert(IsSortedById(kStrings), "string table must be in ascending id order without repeats");

}  // namespace

const char* LoadProgramString(int id) {
  const char* text = FindStringById(kStrings, id);
  return text ? text : LoadEngineString(id);
}

QString UiString(int id) { return QString::fromUtf8(LoadProgramString(id)); }

QString UiPathString(int id) { return UiString(id).replace(QLatin1Char('\\'), QLatin1Char('/')); }
