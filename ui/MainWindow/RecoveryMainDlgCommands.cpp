// The main window's commands: Start and the scan road, Save, Filter and Preview.
#include <QMenu>
#include <optional>

#include "Kernel/FileNode/FileNode.h"
#include "Kernel/FileSystem/FileSystemTypeIds.h"
#include "Kernel/FileSystem/IFileSystem.h"
#include "Kernel/FileTree/FileTree.h"
#include "Kernel/FileTree/TreeNode.h"
#include "Kernel/Volume/CdVolume.h"
#include "Kernel/Volume/ReadJob.h"
#include "ui/Browser/FileBrowserWnd.h"
#include "ui/Browser/FileListCtrl.h"
#include "ui/Browser/FileTreeCtrl.h"
#include "ui/Browser/FileTreeModel.h"
#include "ui/Context/RecoveryContext.h"
#include "ui/Controls/CoolButton.h"
#include "ui/Dialogs/MessageBox.h"
#include "ui/Dialogs/ProgressDlg.h"
#include "ui/Filter/AdvancedFilterDlg.h"
#include "ui/MainWindow/QuickHelpWnd.h"
#include "ui/MainWindow/RecoveryMainDlg.h"
#include "ui/MainWindow/StatusBarWnd.h"
#include "ui/MainWindow/TopBarWnd.h"
#include "ui/Preview/PreviewCommand.h"
#include "ui/Save/SaveCommand.h"
#include "ui/Scan/ScanningDeviceDlg.h"
#include "ui/Strings/ProgramStrings.h"
#include "ui/Strings/StringIds.h"
#include "ui/Wizard/RecoveryWizardDlg.h"

namespace {

// The job callbacks ignore their sink because ListAndBuildTree() has already given it to the disc
// object. The data pointer must have been made from an IFileSystem pointer, since the cast back
// from void is not checked.
void QuickScanCallback(IProgress*, void* disc) { static_cast<IFileSystem*>(disc)->BuildFileList(-1); }

void BuildFileListCallback(IProgress*, void* disc) { static_cast<IFileSystem*>(disc)->BuildFileList(0); }

void BuildFileTreeCallback(IProgress*, void* disc) {
  static_cast<IFileSystem*>(disc)->BuildTree(GetRecoveryContext().GetFoundTree());
}

// Runs the listing and the tree building of the disc object in one progress window.
void ListAndBuildTree(IFileSystem* disc, ProgressJob listing) {
  // The sink lives inside this window and goes with it when the function ends. The disc object
  // still holds the pointer then, so the caller must call SetProgress(nullptr) before the disc
  // object reports again.
  CProgressDlg window(nullptr);
  disc->SetProgress(window.GetSink());
  disc->SetPhase(kPhaseListFiles);
  // Run() returns only when its job has returned, so the listing is finished before the tree
  // building starts. Both use the marquee form.
  window.Run(listing, disc, UiString(kIdsRecoveringFiles), true);
  window.Run(&BuildFileTreeCallback, disc, UiString(kIdsBuildingTree), true);
}

bool IsAnyFileFound() {
  u64 bytes = 0;
  int count = 0;
  GetRecoveryContext().GetFoundTree()->CountFiles(&bytes, &count);
  return count != 0 || bytes != 0;
}

// Read commands the drive has answered with data so far (each may have carried many
// sectors); nothing for a volume that does not count them.
std::optional<u64> GoodReads(IVolumeIO* volume) {
  const auto* optical = dynamic_cast<const KCdVolume*>(volume);
  if (!optical) return std::nullopt;
  return optical->GetReadCounts().good;
}

// A scan that read nothing (the disc was taken out, or is wholly unreadable) found
// nothing either; its empty result must not replace the one saved before, which may
// hold hours of scanning of the same disc.
bool ScanReadAnything(IVolumeIO* volume, std::optional<u64> goodReadsBefore) {
  // False only when a counting volume answered no new read and no file was found: 120 good reads
  // before and 120 after with an empty tree give false, 121 after gives true. A volume that does
  // not count is taken to have read something.
  const std::optional<u64> after = GoodReads(volume);
  return !after || !goodReadsBefore || *after > *goodReadsBefore || IsAnyFileFound();
}

}  // namespace

// Called before the trees are cleared or filtered, so that the views do not go on showing nodes of
// the old result.
void CRecoveryMainDlg::EmptyViews() {
  m_pBrowser->GetTreeCtrl().DeleteAllItems();
  m_pBrowser->GetListCtrl().ResetItems();
  m_pBrowser->GetListCtrl().UpdateItemCount();
}

void CRecoveryMainDlg::FillViews() {
  KFileTree* shown = GetRecoveryContext().GetShownTree();
  m_pBrowser->SetFileTree(shown);
  m_pBrowser->GetTreeCtrl().FillTree(shown->GetRoot());
}

void CRecoveryMainDlg::ShowBrowser(bool browser) {
  m_pBrowser->setVisible(browser);
  m_pQuickHelp->setVisible(!browser);
}

void CRecoveryMainDlg::OnStart() {
  CRecoveryContext& context = GetRecoveryContext();
  if (m_pBrowser->GetTreeCtrl().GetModel()->rowCount() > 0 &&
      ShowMessage(kIdsDiscardResult, -1, mb::kYesNo | mb::kIconQuestion) != mb::kIdYes) {
    return;
  }
  EmptyViews();
  context.ClearTrees();
  m_pStatusBar->SetCounts(0, 0, 0, 0);
  m_pStatusBar->SetFilterOff(1);
  EnableResultCommands(false);
  ShowBrowser(false);

  context.EnumerateDevices(this);
  CRecoveryWizardDlg wizard(this);
  // The old result is already gone here, so cancelling the wizard leaves the quick-help page with
  // Save, Filter and Preview disabled.
  if (wizard.exec() != QDialog::Accepted) return;
  // When no new scan is wanted, the views are filled from what the context's trees hold after the
  // wizard.
  if (wizard.IsNewScan()) RunScan(wizard.IsQuickScan());

  FillViews();
  OnUpdateCounts();
  EnableResultCommands(true);
  ShowBrowser(true);
}

int CRecoveryMainDlg::RunScan(bool quick) {
  CRecoveryContext& context = GetRecoveryContext();
  context.GetFileSystemFactory().DestroyAll();
  IVolumeIO* volume = context.GetSelectedVolume();
  if (!volume) {
    ShowMessage(kIdsInternalError, -1, mb::kOk | mb::kIconWarning);
    return 0;
  }
  IFileSystem* disc = context.GetFileSystemFactory().CreateFileSystem(kFileSystemOpticalDisc);
  context.ClearTrees();
  if (!disc) return 0;
  // Taken before the scan reads, so that ScanReadAnything() can tell this scan's reads from
  // earlier ones.
  const std::optional<u64> goodReadsBefore = GoodReads(volume);
  // Whatever windows the scan opens, it is one job: no refused sector is asked twice.
  KReadJobScope job;
  if (quick) {
    disc->SetVolume(volume);
    disc->SetFilter(nullptr);
    ListAndBuildTree(disc, &QuickScanCallback);
    disc->SetProgress(nullptr);
    ShowBrowser(true);
    context.SetScanResultPath(std::string());
    if (ScanReadAnything(volume, goodReadsBefore)) context.AutoSaveScanResult();
    context.GetShownTree()->PruneEmptyDirs(nullptr);
  } else {
    disc->SetVolume(volume);
    // The scan dialog gets a pointer to this vector, so the vector is declared first and outlives
    // it.
    std::vector<IFileSystem*> readers{disc};
    CScanningDeviceDlg scanning(&readers, nullptr);
    scanning.exec();
    EmptyViews();
    ListAndBuildTree(disc, &BuildFileListCallback);
    context.GetShownTree()->PruneEmptyDirs(nullptr);
    disc->SetProgress(nullptr);
    context.SetScanResultPath(std::string());
    // A pass that never began read nothing.
    if (scanning.WasScanStarted() && ScanReadAnything(volume, goodReadsBefore)) context.AutoSaveScanResult();
  }
  return 1;
}

void CRecoveryMainDlg::OnSave() {
  // The folder goes in and out: RunSaveCommand() gets the last one and may change it, and the
  // result is kept for the next Save.
  std::string folder = m_strLastSaveFolder.toStdString();
  RunSaveCommand(this, &folder);
  m_strLastSaveFolder = QString::fromStdString(folder);
}

void CRecoveryMainDlg::OnFilter() {
  // Asks about the found tree, not the shown one, so a filter that hid every file can still be
  // replaced by another.
  if (!IsAnyFileFound()) {
    ShowMessage(kIdsNoScanResult, -1, mb::kOk | mb::kIconInformation);
    return;
  }
  CAdvancedFilterDlg dialog(this);
  if (dialog.exec() != QDialog::Accepted) return;
  EmptyViews();
  const FilterSettings& settings = dialog.Settings();
  // ApplyFilter() is called below without going back to this window's event loop first, so the
  // emptied browser, and then the waiting note, are painted at once with repaint().
  m_pBrowser->repaint();
  CWaitingDlg waiting(this);
  waiting.show();
  waiting.move(geometry().center() - waiting.rect().center());
  waiting.repaint();
  CRecoveryContext& context = GetRecoveryContext();
  context.ApplyFilter(settings);
  FillViews();
  OnUpdateCounts();
  waiting.close();
  // The mark follows which tree the context really shows after ApplyFilter(), not the mere fact
  // that the dialog was accepted.
  m_pStatusBar->SetFilterOff(context.GetShownTree() == context.GetFilteredTree() ? 0 : 1);
}

// Null when no row is selected or the row has no item.
FileNode* CRecoveryMainDlg::SelectedListNode() const {
  const int row = m_pBrowser->GetListCtrl().GetFirstSelectedRow();
  TreeNode* item = row < 0 ? nullptr : m_pBrowser->GetListCtrl().GetItemNode(row);
  return item ? item->node : nullptr;
}

int CRecoveryMainDlg::CheckPreviewable() { return CheckPreviewableNode(this, SelectedListNode()); }

QMenu* CRecoveryMainDlg::PreviewMenu() {
  // Made once and owned by the window; the Preview button and the list's context menu share it.
  if (!m_pPreviewMenu) {
    m_pPreviewMenu = new QMenu(this);
    m_pPreviewMenu->addAction(UiString(kIdsPreviewAsImage), this, [this] { PreviewAs(kPreviewImage); });
    m_pPreviewMenu->addAction(UiString(kIdsPreviewAsVideoAudio), this, [this] { PreviewAs(kPreviewVideoAudio); });
    m_pPreviewMenu->addAction(UiString(kIdsPreviewAsText), this, [this] { PreviewAs(kPreviewText); });
  }
  return m_pPreviewMenu;
}

void CRecoveryMainDlg::OnPreview() {
  if (!CheckPreviewable()) return;
  CCoolButton* button = m_pTopBar->Button(CTopBarWnd::kCommandPreview);
  // popup() returns at once; the user's choice arrives later through PreviewAs().
  PreviewMenu()->popup(button->mapToGlobal(QPoint(0, button->height())));
}

void CRecoveryMainDlg::OnListContextMenu() { PreviewMenu()->popup(QCursor::pos()); }

void CRecoveryMainDlg::PreviewAs(PreviewViewer viewer) {
  // Checked here as well, because the list's context menu opens without a check and the selection
  // may change after OnPreview() made its own.
  if (!CheckPreviewable()) return;
  PreviewFoundFile(this, SelectedListNode(), viewer);
}
