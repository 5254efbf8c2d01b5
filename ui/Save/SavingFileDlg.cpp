/*
 * Saves the checked part of the shown tree from inside the modal window's own event loop. Run
 * starts RunSave through a timer; RunSave walks the tree with SaveNodeChildren, which makes
 * folders with ChooseFolder and writes files with SaveFile. The work runs on the window's thread,
 * so the window stays alive only because events are pumped between nodes, during writes and before
 * drive reads. A hidden window is the cancel signal, and m_bDiskFull is the other reason to stop.
 * Failures and files with zeros are collected on the way and reported once at the end.
 */
#include "ui/Save/SavingFileDlg.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "Kernel/FileNode/FileNode.h"
#include "Kernel/FileSystem/IFileSystem.h"
#include "Kernel/FileTree/FileTree.h"
#include "Kernel/FileTree/TreeNode.h"
#include "Kernel/Volume/ReadJob.h"
#include "platform/Files.h"
#include "platform/Win32Error.h"
#include "ui/Context/RecoveryContext.h"
#include "ui/Controls/CoolButton.h"
#include "ui/Dialogs/MessageBox.h"
#include "ui/Dialogs/OnScreenBeforeJob.h"
#include "ui/Save/SaveNames.h"
#include "ui/Strings/ProgramStrings.h"
#include "ui/Strings/StringIds.h"

namespace {

// lstat does not follow links, so a symbolic link to a folder is not taken for a folder here.
bool IsDirectoryPath(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

CSavingFileDlg::CSavingFileDlg(QWidget* parent) : CColorfulDialog(kTemplateId, parent), BarProgressSink(this) {
  setWindowTitle(UiString(kIdsSavingTitle));
  setModal(true);
  setFixedSize(440, 172);

  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(8);
  grid->addWidget(new QLabel(UiString(kIdsSelectedFiles), this), 0, 0);
  m_pSelected = new QLabel(this);
  m_pSelected->setObjectName(QStringLiteral("selectedCountText"));
  grid->addWidget(m_pSelected, 0, 1);
  grid->addWidget(new QLabel(UiString(kIdsRecoveredFiles), this), 0, 2);
  m_pSaved = new QLabel(this);
  m_pSaved->setObjectName(QStringLiteral("savedCountText"));
  grid->addWidget(m_pSaved, 0, 3);
  grid->setColumnStretch(1, 1);
  grid->setColumnStretch(3, 1);
  grid->addWidget(new QLabel(UiString(kIdsCurrentFile), this), 1, 0);
  m_pCurrent = new QLabel(this);
  m_pCurrent->setObjectName(QStringLiteral("currentFileText"));
  // A long name must not widen the fixed window.
  m_pCurrent->setMinimumWidth(1);
  m_pCurrent->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  grid->addWidget(m_pCurrent, 1, 1, 1, 3);

  m_pOverallBar = new QProgressBar(this);
  m_pOverallBar->setObjectName(QStringLiteral("overallProgress"));
  m_pOverallBar->setTextVisible(false);
  m_pOverallBar->setFixedHeight(18);
  // The maximum must not be 0: Qt shows a bar with the range 0 to 0 as a busy indicator.
  m_pOverallBar->setRange(0, 0 + 1);
  m_pOverallBar->setValue(0);
  m_pFileBar = new QProgressBar(this);
  m_pFileBar->setObjectName(QStringLiteral("fileProgress"));
  m_pFileBar->setTextVisible(false);
  m_pFileBar->setFixedHeight(18);
  SetBar(m_pFileBar);
  m_pFileBar->setValue(0);

  m_pCancel = new CDialogButton(UiString(kIdsCancel), this);
  m_pCancel->setObjectName(QStringLiteral("cancelButton"));
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(m_pCancel);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(16, 14, 16, 14);
  layout->setSpacing(8);
  layout->addLayout(grid);
  layout->addWidget(m_pOverallBar);
  layout->addWidget(m_pFileBar);
  layout->addStretch(1);
  layout->addLayout(buttons);

  connect(m_pCancel, &QPushButton::clicked, this, &CSavingFileDlg::reject);
  FieldsToControls();
}

// The timer fires once exec's loop runs, so the save begins with the window open. A cancel ends
// that loop while RunSave is still on the stack, so exec returns only after RunSave has unwound
// and m_nResult is settled. exec's own result is ignored, because a cancel and a normal end both
// close with Accepted.
int CSavingFileDlg::Run() {
  m_nResult = 0;
  if (parentWidget()) move(parentWidget()->window()->frameGeometry().center() - rect().center());
  QTimer::singleShot(0, this, &CSavingFileDlg::RunSave);
  exec();
  return m_nResult;
}

void CSavingFileDlg::RunSave() {
  // Closed before the save began (a cancel that came first): nothing is written.
  if (!isVisible()) return;
  m_pTree = GetRecoveryContext().GetShownTree();
  if (!m_pTree) {
    done(QDialog::Rejected);
    return;
  }
  // The results of an earlier run are cleared, so the same window can save again.
  m_nCancelConfirmed = 0;
  m_nSavedCount = 0;
  m_Failures.clear();
  m_WithZeros.clear();
  m_bDiskFull = false;
  u64 bytes = 0;
  m_pTree->GetSelectedTotals(&bytes, &m_nSelectedCount);
  FieldsToControls();
  m_pOverallBar->setRange(0, std::max(m_nSelectedCount, 1));
  m_pOverallBar->setValue(0);
  PaintOnScreenBeforeJob(this);
  m_Pacer.Restart();

  int finished = 0;
  {
    KReadJobScope job;
    // The read callbacks reach this window only within this block; both scopes end before
    // ReportEnd opens its message box.
    KBetweenReadsScope betweenReads(this);
    finished = SaveNodeChildren(m_pTree->GetRoot(), m_strDestinationFolder);
  }
  m_nResult = finished;
  ReportEnd(finished != 0);
  // After a cancel the window is already closed, and done must not run a second time.
  if (isVisible()) done(QDialog::Accepted);
}

void CSavingFileDlg::ReportEnd(bool finished) {
  const SaveEndMessage message = MakeSaveEndMessage(
      {m_strDestinationFolder, m_nSelectedCount, m_nSavedCount, m_Failures, m_WithZeros, m_bDiskFull, finished});
  if (!message.text.isEmpty()) ShowMessageBox(this, message.text, QString(), message.type);
}

void CSavingFileDlg::FieldsToControls() {
  m_pSelected->setText(QString::number(m_nSelectedCount));
  m_pSaved->setText(QString::number(m_nSavedCount));
  m_pCurrent->setText(m_strCurrentFile);
  // The qualified call is needed: a plain SetValue would reach this class's override, which calls
  // FieldsToControls again without end.
  BarProgressSink::SetValue(m_nFilePosition);
}

// Depth first, in sibling order. A cancelled SaveFile still returns true, so the visibility check
// at the top of the next turn is what ends the walk; the second check catches a window closed by
// the events just pumped. A 0 from a deeper level is passed straight up.
int CSavingFileDlg::SaveNodeChildren(TreeNode* node, const std::string& parentPath) {
  for (TreeNode* child = KFileTree::FirstChild(node); child; child = KFileTree::NextSibling(child)) {
    if (!isVisible()) return 0;
    m_Pacer.Pump();
    if (!isVisible()) return 0;
    const FileNode* file = child->node;
    // A partly checked folder is entered too, since checked nodes may lie below it.
    if (child->checkState != kCheckChecked && child->checkState != kCheckPartial) continue;
    if (!file || !(file->flags & kNodeFlagAttributesValid) || !(file->flags & kNodeFlagNameValid)) continue;
    const std::string path = MakeSaveTargetPath(parentPath, file->name);
    if (file->IsDirectory()) {
      // A folder without children in the tree is not created on disk.
      if (!KFileTree::FirstChild(child)) continue;
      const std::string folder = ChooseFolder(path);
      if (m_bDiskFull) return 0;
      // With no folder made, the plain path is still handed down, so the files below are tried and
      // their failures are noted one by one. A full disk also gives an empty name, which is why it
      // is tested first.
      if (!SaveNodeChildren(child, folder.empty() ? path : folder)) return 0;
    } else if (file->flags & kNodeFlagSizeValid) {
      if (!SaveFile(child, path)) return 0;
    }
  }
  return 1;
}

// With /out/Docs taken and /out/Docs(1) free, the second turn creates and returns /out/Docs(1).
// Only a taken name leads to the next number; another error ends the search at once, and only a
// full disk is noted here.
std::string CSavingFileDlg::ChooseFolder(const std::string& path) {
  // mkdir refuses an existing name, so taking a name and checking it are one step.
  for (int n = 0; n <= kMaxNameNumber; ++n) {
    const std::string candidate = n == 0 ? path : MakeNumberedFolderName(path, n);
    const int error = platform::CreateFolder(candidate);
    if (error == platform::kErrorSuccess) return candidate;
    if (error == platform::kErrorDiskFull) {
      m_bDiskFull = true;
      NoteFailure(candidate, error);
      return std::string();
    }
    if (error != platform::kErrorFileExists) return std::string();
  }
  // Every numbered name is taken: the files go into the existing folder, with
  // numbered names where theirs are taken too.
  return IsDirectoryPath(path) ? path : std::string();
}

// Tries the plain name and then (1) to (99) while the answer is that the name is taken. Only a
// full disk makes it return false; another failure, or a cancel, returns true and leaves the
// decision to the walk.
bool CSavingFileDlg::SaveFile(TreeNode* child, const std::string& path) {
  FileNode* file = child->node;
  m_strCurrentFile = QString::fromUtf8(file->name);
  FieldsToControls();
  // The file's first read can take the drive seconds: the window names it before.
  m_Pacer.Pump();
  // Starting from "exists" lets the loop make its first attempt.
  int result = platform::kErrorFileExists;
  std::string target = path;
  for (int n = 0; n <= kMaxNameNumber && result == platform::kErrorFileExists; ++n) {
    // Built from path on each turn, because RecoverFile may have changed target on the one before.
    target = n == 0 ? path : MakeNumberedFileName(path, n);
    const std::string asked = target;
    // Must be read before RecoverFile, which may create the file; afterwards it could not tell an
    // older file from a partial one.
    const bool existed = platform::PathExists(target);
    m_pCurrentFileSystem = file->owner;
    if (!m_pCurrentFileSystem) {
      result = platform::kErrorInvalidParameter;
      break;
    }
    m_pCurrentFileSystem->SetProgress(this);
    // Cleared for each attempt, so zeros met under a name that was refused are not charged to the
    // file finally written.
    m_FileZeros.Clear();
    result = m_pCurrentFileSystem->RecoverFile(file, &target);
    m_pCurrentFileSystem->SetProgress(nullptr);
    m_pCurrentFileSystem = nullptr;
    // continue goes to the loop's condition: success leaves the loop, a taken name moves to the
    // next number.
    if (result == platform::kErrorSuccess || result == platform::kErrorFileExists) continue;
    // A reader that failed made the file only when the name was free before the call,
    // or when it changed the name (it does so only on its way to creating the file):
    // what it left is partial and goes, and nothing else is ever removed.
    if ((target != asked || !existed) && platform::PathExists(target)) ::unlink(target.c_str());
  }
  if (result == platform::kErrorSuccess) {
    ++m_nSavedCount;
    const u64 zeros = m_FileZeros.Bytes(static_cast<u64>(std::max<i64>(file->size, 0)));
    if (zeros > 0) m_WithZeros.push_back({target, zeros});
  } else if (result != platform::kErrorCancelled) {
    // When the numbers run out, the report names the plain path rather than the last one tried,
    // (99).
    NoteFailure(result == platform::kErrorFileExists ? path : target, result);
    if (result == platform::kErrorDiskFull) m_bDiskFull = true;
  }
  // Counts successes only, so failed files leave the bar short of its end.
  m_pOverallBar->setValue(std::min(m_nSavedCount, m_pOverallBar->maximum()));
  FieldsToControls();
  return !m_bDiskFull;
}

void CSavingFileDlg::NoteFailure(const std::string& path, int error) { m_Failures.push_back({path, error}); }

void CSavingFileDlg::SetValue(u64 value) {
  // Events are let through first, so a Cancel click is handled while the engine is still inside
  // the write.
  m_Pacer.PumpWhenDue();
  m_nFilePosition = value;
  FieldsToControls();
}

int CSavingFileDlg::BeforeDeviceRead(u64 /*firstSector*/, u32 /*count*/) {
  m_Pacer.PumpWhenDue();
  return IsCanceled();
}

// The pointer is set only around RecoverFile, so zeros from other reads in the walk are not
// counted for a file.
void CSavingFileDlg::FileBytesUnreadable(u64 fileOffset, u64 length) {
  if (m_pCurrentFileSystem) m_FileZeros.Add(fileOffset, length);
}

void CSavingFileDlg::Start() {
  m_nFilePosition = 0;
  BarProgressSink::Start();
}

void CSavingFileDlg::Finish() { m_nFilePosition = 0; }

// A "no" returns before done, and the save goes on. The flag makes a confirmed cancel final, so a
// second request does not ask again.
void CSavingFileDlg::reject() {
  if (!m_nCancelConfirmed) {
    if (ShowMessage(kIdsConfirmCancelSave, -1, mb::kYesNo | mb::kIconQuestion) != mb::kIdYes) return;
    m_nCancelConfirmed = 1;
  }
  // Closing hides the window; the walk and the engine take that as the cancel.
  done(QDialog::Accepted);
}

void CSavingFileDlg::closeEvent(QCloseEvent* event) {
  if (!m_nCancelConfirmed &&
      ShowMessage(kIdsConfirmCancelSave, -1, mb::kYesNo | mb::kIconQuestion) != mb::kIdYes) {
    event->ignore();
    return;
  }
  // Set before the base call: QDialog's close handling goes through reject, which would otherwise
  // put the same question again.
  m_nCancelConfirmed = 1;
  CColorfulDialog::closeEvent(event);
}
