// The recovery wizard's pages in their main states: Welcome; Load Scan Result with saved
// results and without; Select Device with the sample disc's drive and a drive without a
// disc; Recovery Method; Deep Scan Setting off, and on with a partly checked category.
#include <QCoreApplication>
#include <QRadioButton>
#include <QTreeWidget>
#include <filesystem>

#include "screenshots/Screenshots.h"
#include "support/UiTestSupport.h"
#include "ui/Context/RecoveryContext.h"
#include "ui/Wizard/RawFileTypeTree.h"
#include "ui/Wizard/RecoveryWizardDlg.h"

namespace {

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

    // A saved result of the sample disc, as the main window saves one after a scan.
    CRecoveryContext& context = GetRecoveryContext();
    context.SelectDevice(0);
    uitest::QuickScan(context);
    context.SetScanResultPath("");
    context.AutoSaveScanResult();
    context.ClearTrees();
    context.GetFileSystemFactory().DestroyAll();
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
}
