// The two save dialogs over a scan of the sample disc: the recovery path with its free
// and required space, the saving window part-way through the save, and the message at
// its end; and that message after a save from a copy of the disc whose drive refuses a
// few sectors of a picture, which names the picture.
#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <filesystem>

#include "Kernel/FileTree/FileTree.h"
#include "Kernel/FileTree/TreeNode.h"
#include "screenshots/Screenshots.h"
#include "support/UiTestSupport.h"
#include "ui/Context/RecoveryContext.h"
#include "ui/Dialogs/MessageBox.h"
#include "ui/Save/SaveSettingDlg.h"
#include "ui/Save/SavingFileDlg.h"

namespace {

// Pictures each message box as name instead of showing it, answering OK.
class PicturedBoxes : public MessageBoxService {
 public:
  PicturedBoxes(ShotWriter& out, QString name)
      : m_Out(out), m_strName(std::move(name)), m_pPrevious(SetMessageBoxService(this)) {}
  ~PicturedBoxes() override { SetMessageBoxService(m_pPrevious); }
  int Show(QWidget* parent, const QString& text, const QString& caption, int type) override {
    std::unique_ptr<QMessageBox> box = MakeMessageBox(parent, text, caption, type);
    m_Out.Save(box.get(), m_strName);
    return mb::kIdOk;
  }

 private:
  ShotWriter& m_Out;
  QString m_strName;
  MessageBoxService* m_pPrevious;
};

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

// The sample disc's data track in drive 1, its drive refusing three sectors of a
// picture, saved whole.
void ShotSaveWithZeros(ShotWriter& out) {
  namespace fs = std::filesystem;
  testsupport::ScratchDir work;
  const fs::path iso = work / "damaged.iso";
  fs::copy_file(uitest::GetSampleDisc().iso, iso);
  const std::vector<uint8_t> image = testsupport::ReadWholeFile(iso);
  const u64 picture =
      uitest::FindSector(image, testsupport::ReadWholeFile(uitest::GetSampleDisc().source / "Pictures/Holiday/beach.jpg"));
  if (picture == 0) return;
  testsupport::WriteWholeFile(iso.string() + ".map", testsupport::DdrescueMapText(image.size(), {{picture + 1, 3}}));
  uitest::EmulatedDrive drive(1, iso.string());
  CRecoveryContext& context = GetRecoveryContext();
  context.EnumerateDevices(nullptr);
  context.SelectDevice(1);
  if (!context.GetSelectedVolume() || !uitest::QuickScan(context)) return;
  context.GetShownTree()->SetCheck(context.GetShownTree()->GetRoot(), kCheckChecked);
  const fs::path folder = work / "saved";
  fs::create_directories(folder);
  {
    PicturedBoxes end(out, QStringLiteral("save-message-with-zeros"));
    CSavingFileDlg saving;
    saving.SetDestinationFolder(folder.string());
    saving.Run();
  }
  context.ClearTrees();
  context.GetFileSystemFactory().DestroyAll();
}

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

  {
    PicturedBoxes end(out, QStringLiteral("save-message-saved"));
    ShotSavingDlg saving(out);
    saving.SetDestinationFolder(folder.path().string());
    saving.Run();
  }
  context.ClearTrees();
  ShotSaveWithZeros(out);
}
