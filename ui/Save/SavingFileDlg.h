// "Saving Files...": writes every checked file of the shown tree below a folder,
// rebuilding the folder structure, and is the progress sink of each file the engine
// writes (its file bar's sink, which also shows the counts and the file's name). A file
// that cannot be written does not stop the others (a full disk does); at the end the
// user learns which were not saved, and which were written with zeros where the drive
// could not read their sectors (the volume tells the window of each of the file's own
// bytes it gives so).
#pragma once

#include <string>
#include <vector>

#include "Kernel/Base/Types.h"
#include "Kernel/Volume/BetweenReads.h"
#include "ui/Dialogs/BarProgressSink.h"
#include "ui/Dialogs/ColorfulDialog.h"
#include "ui/Dialogs/EventPacer.h"
#include "ui/Save/SaveEndMessage.h"
#include "ui/Save/FileZerosTally.h"

class QLabel;
class QProgressBar;
class CDialogButton;
class IFileSystem;
class KFileTree;
struct TreeNode;

class CSavingFileDlg : public CColorfulDialog, public BarProgressSink, private IBetweenReads {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 168;
  // The sink lets pending events through at most this often while a file is written,
  // and so does the moment between two reads of the drive.
  static constexpr u32 kPumpIntervalMs = 300;
  // Numbered names tried after the name itself: "(1)" to "(99)".
  static constexpr int kMaxNameNumber = 99;

  explicit CSavingFileDlg(QWidget* parent = nullptr);

  void SetDestinationFolder(const std::string& folder) { m_strDestinationFolder = folder; }

  // Shows the window and saves from its own loop; returns when the window has closed:
  // 1 when the walk ran to its end (files may have failed; see GetFailures), 0 when it
  // was cancelled, stopped on a full disk, or there was no tree.
  int Run();

  // Saves the checked children of node below parentPath. 1 done, 0 stopped (cancel or
  // full disk).
  int SaveNodeChildren(TreeNode* node, const std::string& parentPath);

  // The engine's reports on the file being written; the bar sink scales the position
  // into the file bar and reports cancel once the window is hidden.
  void SetValue(u64 value) override;
  void Start() override;
  // The file is written: its position goes back to 0, and the bar follows with the
  // next update (it is not filled).
  void Finish() override;

  int GetSelectedCount() const { return m_nSelectedCount; }
  int GetSavedCount() const { return m_nSavedCount; }
  const std::vector<SaveFailure>& GetFailures() const { return m_Failures; }
  const std::vector<SavedWithZeros>& GetSavedWithZeros() const { return m_WithZeros; }
  bool StoppedOnFullDisk() const { return m_bDiskFull; }
  u64 GetFileRange() const { return GetMaximum(); }
  u64 GetFilePosition() const { return m_nFilePosition; }
  const QString& GetCurrentFileName() const { return m_strCurrentFile; }
  QProgressBar* GetOverallBar() const { return m_pOverallBar; }
  QProgressBar* GetFileBar() const { return m_pFileBar; }
  CDialogButton* GetCancelButton() const { return m_pCancel; }

 public slots:
  void reject() override;  // OnCancel: asks first

 protected:
  void closeEvent(QCloseEvent* event) override;  // OnClose

 private:
  void RunSave();
  int BeforeDeviceRead(u64 firstSector, u32 count) override;
  void FileBytesUnreadable(u64 fileOffset, u64 length) override;
  void FieldsToControls();
  // The folder for a checked folder node at path: path or the first free numbered
  // name, made now; empty when none could be made.
  std::string ChooseFolder(const std::string& path);
  // Writes one file under its name or a numbered one; false when saving must stop.
  bool SaveFile(TreeNode* child, const std::string& path);
  void NoteFailure(const std::string& path, int error);
  void ReportEnd(bool finished);

  std::string m_strDestinationFolder;
  KFileTree* m_pTree = nullptr;
  IFileSystem* m_pCurrentFileSystem = nullptr;
  int m_nSelectedCount = 0;
  int m_nSavedCount = 0;
  u64 m_nFilePosition = 0;
  int m_nCancelConfirmed = 0;
  bool m_bDiskFull = false;
  int m_nResult = 0;
  QString m_strCurrentFile;
  std::vector<SaveFailure> m_Failures;
  std::vector<SavedWithZeros> m_WithZeros;
  // The zeros given while the file being written was read.
  FileZerosTally m_FileZeros;
  EventPacer m_Pacer{kPumpIntervalMs};

  QLabel* m_pSelected;
  QLabel* m_pSaved;
  QLabel* m_pCurrent;
  QProgressBar* m_pOverallBar;
  QProgressBar* m_pFileBar;
  CDialogButton* m_pCancel;
};
