/*
 * Lists saved scan results and loads the selected one. Activating the page reads the folder
 * afresh, keeps the files whose header can be read, sorts them and makes one row for each. Row
 * number and index in m_Entries must stay equal, because Next turns the selected row straight into
 * an entry. Leaving the page empties both.
 */
#include "ui/Wizard/RecoveryWizardPage_LoadScanResult.h"

#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>
#include <algorithm>
#include <filesystem>
#include <system_error>

#include "ui/Context/RecoveryContext.h"
#include "ui/Dialogs/MessageBox.h"
#include "ui/Strings/ProgramStrings.h"
#include "ui/Strings/StringIds.h"
#include "ui/Wizard/RecoveryWizardDlg.h"
#include "ui/Wizard/WizardImages.h"
#include "ui/resources/ArtIds.h"

namespace {

bool HasResultExtension(const std::string& name) {
  if (name.size() < 4) return false;
  const std::string tail = name.substr(name.size() - 4);
  // Setting bit 0x20 makes ASCII capitals small, so "a.RRS" and "a.rrs" both pass; a file named
  // just ".rrs" passes too.
  return tail[0] == '.' && (tail[1] | 0x20) == 'r' && (tail[2] | 0x20) == 'r' && (tail[3] | 0x20) == 's';
}

// Full paths of the "*.rrs" files of folder (letter case ignored); none when the folder
// is missing or unreadable.
std::vector<std::string> ResultFiles(const std::string& folder) {
  std::vector<std::string> files;
  if (folder.empty()) return files;
  // With an error code the iterator reports failure instead of throwing. An error part way ends
  // the loop and keeps the files found so far, in whatever order the folder yields them.
  std::error_code error;
  std::filesystem::directory_iterator it(folder, error);
  for (; !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (HasResultExtension(name)) files.push_back(it->path().string());
  }
  return files;
}

}  // namespace

CRecoveryWizardPage_LoadScanResult::CRecoveryWizardPage_LoadScanResult(QWidget* parent)
    : CWizardPage(parent),
      m_pPrompt(new QLabel(UiString(kIdsLoadResultPrompt), this)),
      m_pList(new QTreeWidget(this)) {
  SetTitle(UiString(kIdsLoadResultTitle));
  m_pList->setObjectName(QStringLiteral("results"));
  m_pList->setRootIsDecorated(false);
  m_pList->setSelectionMode(QAbstractItemView::SingleSelection);
  m_pList->setUniformRowHeights(true);
  m_pList->setColumnCount(2);
}

void CRecoveryWizardPage_LoadScanResult::OnInitDialog() {
  CWizardPage::OnInitDialog();
  // The order matters: kRowImage is 2 and so picks the third image, kSavedResult.
  m_Images = LoadListImages({resources::bitmap::kResultListImage0, resources::bitmap::kResultListImage1,
                             resources::bitmap::kSavedResult},
                            kImageSize);
  m_pList->setIconSize(QSize(kImageSize, kImageSize));
  m_pList->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_pList->setHeaderLabels({UiString(kIdsDevice), UiString(kIdsDate)});
  m_pList->header()->setStretchLastSection(false);
  m_pList->header()->resizeSection(0, 250);
  m_pList->header()->resizeSection(1, 250);
}

// For example, 7 March 2009, 08:05:00 becomes "2009-3-7 8:5:0".
QString CRecoveryWizardPage_LoadScanResult::FormatSavedAt(const ScanSavedTime& time) {
  return QString::asprintf("%d-%d-%d %d:%d:%d", time.year, time.month, time.day, time.hour, time.minute,
                           time.second);
}

void CRecoveryWizardPage_LoadScanResult::OnActivate(bool active) {
  m_Entries.clear();
  m_pList->clear();
  if (!active) return;
  IScanResultService& service = GetScanResultService();
  const std::vector<std::string> files = ResultFiles(CRecoveryContext::GetResumeFolder());
  for (const std::string& path : files) {
    ScanResultEntry entry;
    entry.path = path;
    // A file whose header cannot be read is left out without a message.
    if (service.ReadScanResultHeader(&entry)) m_Entries.push_back(std::move(entry));
  }
  // Newest first, by the converted time, as the text shown would not sort by date. Equal times
  // keep the folder's order. This must come before the rows are made, or rows and entries would no
  // longer match.
  std::stable_sort(m_Entries.begin(), m_Entries.end(), [](const ScanResultEntry& a, const ScanResultEntry& b) {
    return ScanSavedTimeToFileTime(a.savedAt) > ScanSavedTimeToFileTime(b.savedAt);
  });
  for (const ScanResultEntry& entry : m_Entries) {
    auto* row = new QTreeWidgetItem(m_pList);
    row->setText(0, QString::fromStdString(entry.deviceName));
    row->setText(1, FormatSavedAt(entry.savedAt));
    // The size check leaves the row without an icon if fewer images were loaded.
    if (kRowImage < static_cast<int>(m_Images.size())) row->setIcon(0, m_Images[kRowImage]);
  }
}

bool CRecoveryWizardPage_LoadScanResult::OnWizardNext() {
  CRecoveryContext& context = GetRecoveryContext();
  // Comes before the new-scan test, so the devices are enumerated on both paths, at every Next on
  // this page.
  context.EnumerateDevices(nullptr);
  CRecoveryWizardDlg* wizard = GetWizard();
  if (wizard && wizard->IsNewScan()) return true;

  const QList<QTreeWidgetItem*> selected = m_pList->selectedItems();
  // Without a selection row is -1, which leads to the message below and keeps the wizard on this
  // page.
  const int row = selected.isEmpty() ? -1 : m_pList->indexOfTopLevelItem(selected.first());
  if (row < 0 || row >= static_cast<int>(m_Entries.size())) {
    ShowMessageId(this, kIdsSelectResult, -1, mb::kIconInformation);
    return false;
  }
  if (GetScanResultService().LoadScanResult(m_Entries[row].path)) {
    // Ends the wizard from within the frame's own Next handler. If loading fails, the page stays
    // and another result can be chosen.
    if (wizard) wizard->EndWizard(QDialog::Accepted);
    return true;
  }
  ShowMessageId(this, kIdsResumeFailed, -1, mb::kIconError);
  return false;
}

void CRecoveryWizardPage_LoadScanResult::resizeEvent(QResizeEvent* event) {
  CWizardPage::resizeEvent(event);
  m_pPrompt->setGeometry(5, 60, width() - 10, 30);
  m_pList->setGeometry(5, 90, width() - 10, std::max(0, height() - 90));
}
