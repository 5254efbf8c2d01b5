// The recovery wizard's pages in their main states: Welcome; Load Scan Result with saved
// results and without; Select Device with the sample disc's drive and a drive without a
// disc; Recovery Method; Deep Scan Setting off, and on with a partly checked category.
#include <QCoreApplication>
#include <QRadioButton>
#include <QTreeWidget>
#include <filesystem>
#include <fstream>

#include "screenshots/Screenshots.h"
#include "support/UiTestSupport.h"
#include "ui/Context/RecoveryContext.h"
#include "ui/Wizard/RawFileTypeTree.h"
#include "ui/Wizard/RecoveryWizardDlg.h"

namespace {

// Two saved results for the list; the headers are stood in for here.
class ShotResults : public IScanResultService {
 public:
  ShotResults() : m_pPrevious(SetScanResultService(this)) {}
  ~ShotResults() override { SetScanResultService(m_pPrevious); }
  int ReadScanResultHeader(ScanResultEntry* entry) override {
    const bool first = entry->path.ends_with("LastProgress-0.RRS");
    entry->deviceName = first ? "(D:) ORVANE Emulated Drive SCSI Device" : "(E:) ORVANE Emulated Drive SCSI Device";
    entry->savedAt = first ? ScanSavedTime{2026, 12, 4, 17, 9, 5, 3, 0} : ScanSavedTime{2026, 11, 1, 30, 16, 42, 7, 0};
    return 1;
  }
  int LoadScanResult(const std::string&) override { return 0; }

 private:
  IScanResultService* m_pPrevious;
};

void Settle() {
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

void Next(CRecoveryWizardDlg& wizard) {
  wizard.OnWizardNext();
  Settle();
}

void SelectRow(QTreeWidget* list, int row) {
  if (QTreeWidgetItem* item = list->topLevelItem(row)) list->setCurrentItem(item);
}

}  // namespace

void ShotsWizard(ShotWriter& out) {
  uitest::MessageRecorder boxes;
  uitest::EmulatedDrive noDisc(1, "");
  GetRecoveryContext().EnumerateDevices(nullptr);
  namespace fs = std::filesystem;
  const fs::path folder = CRecoveryContext::GetResumeFolder();
  {
    CRecoveryWizardDlg wizard;
    wizard.show();
    out.Save(&wizard, QStringLiteral("wizard-welcome"));

    wizard.Welcome().LoadResultButton()->setChecked(true);
    Next(wizard);
    out.Save(&wizard, QStringLiteral("wizard-load-empty"));
    wizard.OnWizardBack();

    fs::create_directories(folder);
    std::ofstream(folder / "LastProgress-0.RRS") << "x";
    std::ofstream(folder / "LastProgress-1.RRS") << "x";
    ShotResults results;
    Next(wizard);
    SelectRow(wizard.LoadScanResult().ResultList(), 0);
    out.Save(&wizard, QStringLiteral("wizard-load-results"));
    wizard.OnWizardBack();

    wizard.Welcome().NewScanButton()->setChecked(true);
    Next(wizard);
    SelectRow(wizard.SelectDevicePage().DeviceList(), 0);
    out.Save(&wizard, QStringLiteral("wizard-select-device"));
    SelectRow(wizard.SelectDevicePage().DeviceList(), 1);
    out.Save(&wizard, QStringLiteral("wizard-select-no-disc"));

    SelectRow(wizard.SelectDevicePage().DeviceList(), 0);
    Next(wizard);
    out.Save(&wizard, QStringLiteral("wizard-recovery-method"));

    wizard.RecoveryMethod().FullScanButton()->setChecked(true);
    Next(wizard);
    out.Save(&wizard, QStringLiteral("wizard-deep-scan-off"));

    CRecoveryWizardPage_DeepScanSetting& page = wizard.DeepScanSetting();
    page.UseButton()->click();
    CRawFileTypeTreeCtrl* tree = page.TypeTree();
    if (QTreeWidgetItem* audio = tree->FindCategory(QStringLiteral("Audio/Video"))) {
      if (audio->childCount() > 1) tree->ToggleItemCheck(audio->child(1));
      tree->setCurrentItem(audio->child(0));
    }
    out.Save(&wizard, QStringLiteral("wizard-deep-scan-partial"));
  }
  fs::remove(folder / "LastProgress-0.RRS");
  fs::remove(folder / "LastProgress-1.RRS");
}
