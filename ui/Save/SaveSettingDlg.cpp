/*
 * Lets the user type or browse to a destination folder and accepts it only if it is an existing
 * folder whose measured free space covers the need. Each change of the edit's text goes through
 * UpdateSpace, which copies the text into the destination field, measures the volume and refreshes
 * both labels. The need comes from the totals the caller hands in, so they belong before exec. OK
 * tests the folder afresh but judges the space by the figures last measured.
 */
#include "ui/Save/SaveSettingDlg.h"

#include <sys/stat.h>

#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <algorithm>

#include "Kernel/Base/Utilities.h"
#include "platform/Files.h"
#include "ui/Controls/CoolButton.h"
#include "ui/Dialogs/MessageBox.h"
#include "ui/Strings/ProgramStrings.h"
#include "ui/Strings/StringIds.h"

namespace {

QString SizeText(u64 bytes) {
  std::string text;
  FormatSize(static_cast<i64>(bytes), &text);
  return QString::fromStdString(text);
}

// stat follows symbolic links, so a link to a folder passes as a folder.
bool IsFolder(const std::string& path) {
  struct stat info {};
  return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

CSaveSettingDlg::CSaveSettingDlg(QWidget* parent) : CColorfulDialog(kTemplateId, parent) {
  setWindowTitle(UiString(kIdsSaveSettingTitle));
  setFixedSize(440, 178);

  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(8);
  grid->setVerticalSpacing(10);
  grid->addWidget(new QLabel(UiString(kIdsRecoverTo), this), 0, 0);
  m_pPathEdit = new QLineEdit(this);
  m_pPathEdit->setObjectName(QStringLiteral("folderEdit"));
  grid->addWidget(m_pPathEdit, 0, 1);
  m_pBrowse = new CSmallButton(UiString(kIdsBrowse), this);
  m_pBrowse->setObjectName(QStringLiteral("browseButton"));
  m_pBrowse->setFixedSize(32, 24);
  grid->addWidget(m_pBrowse, 0, 2);
  grid->addWidget(new QLabel(UiString(kIdsFreeSpace), this), 1, 0);
  m_pFreeSpace = new QLabel(this);
  m_pFreeSpace->setObjectName(QStringLiteral("freeSpaceText"));
  grid->addWidget(m_pFreeSpace, 1, 1, 1, 2);
  grid->addWidget(new QLabel(UiString(kIdsRequiredSpace), this), 2, 0);
  m_pRequiredSpace = new QLabel(this);
  m_pRequiredSpace->setObjectName(QStringLiteral("requiredSpaceText"));
  grid->addWidget(m_pRequiredSpace, 2, 1, 1, 2);

  m_pOk = new CDialogButton(UiString(kIdsOk), this);
  m_pOk->setObjectName(QStringLiteral("okButton"));
  m_pOk->setDefault(true);
  m_pCancel = new CDialogButton(UiString(kIdsCancel), this);
  m_pCancel->setObjectName(QStringLiteral("cancelButton"));
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(m_pOk);
  buttons->addWidget(m_pCancel);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(16, 16, 16, 14);
  layout->addLayout(grid);
  layout->addStretch(1);
  layout->addLayout(buttons);

  connect(m_pOk, &QPushButton::clicked, this, &CSaveSettingDlg::accept);
  connect(m_pCancel, &QPushButton::clicked, this, &CSaveSettingDlg::reject);
  connect(m_pBrowse, &QPushButton::clicked, this, &CSaveSettingDlg::OnBrowse);
  connect(m_pPathEdit, &QLineEdit::textChanged, this, [this] { UpdateSpace(); });
  // The edit is still empty here, so this first call leaves both figures at 0 and both labels
  // blank.
  UpdateSpace();
}

void CSaveSettingDlg::SetDestinationPath(const std::string& path) {
  m_strDestinationPath = path;
  m_pPathEdit->setText(QString::fromStdString(path));
  // setText emits textChanged only when the text differs, so this call makes sure the volume is
  // measured even when the same path is set again.
  UpdateSpace();
}

void CSaveSettingDlg::SetSelectedTotals(u64 bytes, int count) {
  m_nSelectedBytes = bytes;
  m_nSelectedCount = count;
  UpdateSpace();
}

// Cuts one component at a time: with only /mnt there, /mnt/a/b becomes /mnt/a and then /mnt. A
// relative name that does not exist and has no slash left gives an empty result.
std::string CSaveSettingDlg::MeasuredFolder(const std::string& path) {
  // Any folder may be its own volume here (a mount point), so the whole path is
  // measured, or the nearest part of it that exists.
  std::string folder = path;
  while (!folder.empty() && !platform::PathExists(folder)) {
    const size_t slash = folder.find_last_of('/');
    if (slash == std::string::npos) return std::string();
    // A slash at index 0 is the root itself; substr(0, 0) would give an empty string and end the
    // walk with nothing to measure.
    folder = slash == 0 ? std::string("/") : folder.substr(0, slash);
  }
  return folder;
}

// When nothing can be measured both figures drop to 0 and the labels go blank; the space test in
// accept then compares 0 with 0 and does not refuse.
void CSaveSettingDlg::UpdateSpace() {
  m_strDestinationPath = m_pPathEdit->text().toStdString();
  const std::string root = MeasuredFolder(m_strDestinationPath);
  u64 free = 0;
  if (!root.empty() && platform::GetFreeSpace(root, &free) == 0) {
    m_nFreeBytes = free;
    // Three files of 10000 bytes together need 10000 + 3 * 4096 = 22288. The max keeps a negative
    // count from turning into a huge unsigned number in the cast.
    m_nRequiredBytes = m_nSelectedBytes + kBytesPerFile * static_cast<u64>(std::max(m_nSelectedCount, 0));
    m_strFreeSpace = SizeText(m_nFreeBytes);
    m_strRequiredSpace = SizeText(m_nRequiredBytes);
  } else {
    m_nFreeBytes = 0;
    m_nRequiredBytes = 0;
    m_strFreeSpace.clear();
    m_strRequiredSpace.clear();
  }
  FieldsToControls();
}

void CSaveSettingDlg::FieldsToControls() {
  m_pFreeSpace->setText(m_strFreeSpace);
  m_pRequiredSpace->setText(m_strRequiredSpace);
}

void CSaveSettingDlg::OnBrowse() {
  const QString folder = QFileDialog::getExistingDirectory(nullptr, UiString(kIdsSelectSaveFolder),
                                                           m_pPathEdit->text());
  // An empty result means the picker was cancelled; the path typed before stays.
  if (folder.isEmpty()) return;
  m_pPathEdit->setText(folder);  // UpdateSpace follows the change
}

// Each refusal returns without calling the base, so the dialog stays open and the path can be
// corrected. The empty path is tested first to get its own message, as IsFolder would refuse it
// too.
void CSaveSettingDlg::accept() {
  m_strDestinationPath = m_pPathEdit->text().toStdString();
  if (m_strDestinationPath.empty()) {
    ShowMessage(kIdsPleaseSelectFolder, -1, mb::kIconInformation);
    return;
  }
  // Files are saved into the path, so it must be a folder; a file of that name fails
  // the same way a missing path does.
  if (!IsFolder(m_strDestinationPath)) {
    ShowMessage(kIdsPathNotExist, -1, mb::kIconInformation);
    return;
  }
  // A need exactly equal to the free space is accepted.
  if (m_nRequiredBytes > m_nFreeBytes) {
    ShowMessage(kIdsNotEnoughSpace, -1, mb::kIconInformation);
    return;
  }
  CColorfulDialog::accept();
}
