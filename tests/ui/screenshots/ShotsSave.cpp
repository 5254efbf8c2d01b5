// The two save dialogs over a scan of the sample disc: the recovery path with its free
// and required space, and the saving window part-way through the save.
#include <QApplication>
#include <QDir>

#include "Kernel/FileTree/FileTree.h"
#include "Kernel/FileTree/TreeNode.h"
#include "screenshots/Screenshots.h"
#include "support/UiTestSupport.h"
#include "ui/Context/RecoveryContext.h"
#include "ui/Save/SaveSettingDlg.h"
#include "ui/Save/SavingFileDlg.h"

namespace {

// Takes its picture once half of the checked files are saved.
class ShotSavingDlg : public CSavingFileDlg {
 public:
  explicit ShotSavingDlg(ShotWriter& out) : m_Out(out) {}
  void SetValue(u64 value) override {
    CSavingFileDlg::SetValue(value);
    if (!m_bTaken && GetSavedCount() * 2 >= GetSelectedCount() && GetFileRange() > 0) {
      m_bTaken = true;
      m_Out.Save(this, QStringLiteral("save-saving-files"));
    }
  }

 private:
  ShotWriter& m_Out;
  bool m_bTaken = false;
};

}  // namespace

void ShotsSave(ShotWriter& out) {
  CRecoveryContext& context = GetRecoveryContext();
  if (!uitest::SelectFirstDrive(context) || !uitest::QuickScan(context)) return;
  KFileTree* shown = context.GetShownTree();
  shown->SetCheck(shown->GetRoot(), kCheckChecked);
  u64 bytes = 0;
  int count = 0;
  shown->GetSelectedTotals(&bytes, &count);

  testsupport::ScratchDir folder;
  CSaveSettingDlg setting;
  setting.SetSelectedTotals(bytes, count);
  setting.SetDestinationPath(folder.path().string());
  out.Save(&setting, QStringLiteral("save-recovery-path"));
  setting.close();

  uitest::MessageRecorder recorder;
  ShotSavingDlg saving(out);
  saving.SetDestinationFolder(folder.path().string());
  saving.Run();
  context.ClearTrees();
}
