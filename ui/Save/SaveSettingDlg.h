// "Recovery Path Setting": asks for the folder the checked files are saved to and
// compares the space they need with the space free there.
#pragma once

#include <string>

#include "Kernel/Base/Types.h"
#include "ui/Dialogs/ColorfulDialog.h"

class QLabel;
class QLineEdit;
class CDialogButton;
class CSmallButton;

class CSaveSettingDlg : public CColorfulDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 167;
  // Bytes counted for each file beyond its size (its directory entry and slack).
  static constexpr u64 kBytesPerFile = 4096;

  explicit CSaveSettingDlg(QWidget* parent = nullptr);

  // Set by the caller before exec; the destination is read back after OK.
  void SetDestinationPath(const std::string& path);
  const std::string& GetDestinationPath() const { return m_strDestinationPath; }
  void SetSelectedTotals(u64 bytes, int count);

  u64 GetFreeBytes() const { return m_nFreeBytes; }
  u64 GetRequiredBytes() const { return m_nRequiredBytes; }

  // Measures the destination's volume again: free space, and what the checked files
  // need (their bytes + 4096 per file). Runs after every change of the path.
  void UpdateSpace();

  // The folder whose volume is measured for path: the path itself when it exists, else
  // its nearest existing parent; empty for an empty path.
  static std::string MeasuredFolder(const std::string& path);

  QLineEdit* GetPathEdit() const { return m_pPathEdit; }
  CDialogButton* GetOkButton() const { return m_pOk; }
  CDialogButton* GetCancelButton() const { return m_pCancel; }

 public slots:
  void accept() override;  // OnOK
  void OnBrowse();

 private:
  void FieldsToControls();

  std::string m_strDestinationPath;
  u64 m_nFreeBytes = 0;
  u64 m_nSelectedBytes = 0;
  int m_nSelectedCount = 0;
  u64 m_nRequiredBytes = 0;
  QString m_strFreeSpace;
  QString m_strRequiredSpace;

  QLineEdit* m_pPathEdit;
  CSmallButton* m_pBrowse;
  QLabel* m_pFreeSpace;
  QLabel* m_pRequiredSpace;
  CDialogButton* m_pOk;
  CDialogButton* m_pCancel;
};
