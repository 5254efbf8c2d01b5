/*
 * Runs a save as a chain of gates, each returning 0 when it stops. Counts are taken from the found
 * tree first and the shown tree second, then the setting dialog picks the folder and the saving
 * dialog does the work. The folder is remembered on OK, before saving starts, so it is kept
 * whatever the save returns.
 */
#include "ui/Save/SaveCommand.h"

#include "Kernel/FileTree/FileTree.h"
#include "ui/Context/RecoveryContext.h"
#include "ui/Dialogs/MessageBox.h"
#include "ui/Save/SaveSettingDlg.h"
#include "ui/Save/SavingFileDlg.h"
#include "ui/Strings/StringIds.h"

int RunSaveCommand(QWidget* parent, std::string* lastSaveFolder) {
  CRecoveryContext& context = GetRecoveryContext();
  u64 foundBytes = 0;
  int foundCount = 0;
  context.GetFoundTree()->CountFiles(&foundBytes, &foundCount);
  if (foundCount == 0 && foundBytes == 0) {
    ShowMessageId(parent, kIdsNoScanResult, -1, mb::kIconInformation);
    return 0;
  }
  u64 selectedBytes = 0;
  int selectedCount = 0;
  KFileTree* shown = context.GetShownTree();
  // With no shown tree the count stays 0 and the nothing-checked message below covers it.
  if (shown) shown->GetSelectedTotals(&selectedBytes, &selectedCount);
  if (selectedCount == 0) {
    ShowMessageId(parent, kIdsSelectFiles, -1, mb::kIconInformation);
    return 0;
  }
  CSaveSettingDlg setting(parent);
  setting.SetSelectedTotals(selectedBytes, selectedCount);
  setting.SetDestinationPath(lastSaveFolder ? *lastSaveFolder : std::string());
  if (setting.exec() != QDialog::Accepted) return 0;
  if (lastSaveFolder) *lastSaveFolder = setting.GetDestinationPath();
  CSavingFileDlg saving(parent);
  saving.SetDestinationFolder(setting.GetDestinationPath());
  return saving.Run();
}
