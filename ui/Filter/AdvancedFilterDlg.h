// The Filter command's dialog: name or extension patterns, a size range in KB, a date
// range of the modified time, and which kinds of files are shown. Made anew for every
// Filter command; the caller reads the fields after Accepted.
#pragma once

#include <QString>

#include "Kernel/Base/Types.h"
#include "ui/Dialogs/ColorfulDialog.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QRadioButton;
class CDialogButton;

class CAdvancedFilterDlg : public CColorfulDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 172;

  explicit CAdvancedFilterDlg(QWidget* parent = nullptr);

  int m_bByName = 1;
  int m_bBySize = 0;
  int m_bByDate = 0;
  int m_bShowLost = 0;
  int m_bShowNormal = 0;
  QString m_strPattern;
  i64 m_s64SizeFromKB = 0;
  i64 m_s64SizeToKB = 0;
  u64 m_ftDateFrom = 0;
  u64 m_ftDateTo = 0;
  int m_nDateKind = 0;
  int m_bUseFilter = 1;

  // Enables or disables the criteria controls (not the arrows, not the buttons).
  void EnableFilterControls(bool enable);

  // The controls, for tests and the screenshots.
  QLineEdit* SizeField(int which) const { return which == 0 ? m_pSizeFrom : m_pSizeTo; }
  QComboBox* PatternBox() const { return m_pPattern; }
  QRadioButton* UseFilterButton() const { return m_pUseFilter; }
  QRadioButton* NoFilterButton() const { return m_pNoFilter; }
  QCheckBox* CheckBox(int controlId) const;
  CDialogButton* OkButton() const { return m_pOk; }
  // Steps the size field by +1 or -1 (never below 0), as its arrows do.
  void StepSize(int which, int delta);

  void accept() override;
  // Shows the fields in the controls, as the dialog does when it opens.
  void UpdateControls();

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* MakeSizeField(QLineEdit** field, int which);
  bool ReadControls();

  QRadioButton* m_pUseFilter;
  QRadioButton* m_pNoFilter;
  QCheckBox* m_pByName;
  QCheckBox* m_pBySize;
  QCheckBox* m_pByDate;
  QCheckBox* m_pShowLost;
  QCheckBox* m_pShowNormal;
  QComboBox* m_pPattern;
  QLineEdit* m_pSizeFrom = nullptr;
  QLineEdit* m_pSizeTo = nullptr;
  QComboBox* m_pDateKind;
  QDateEdit* m_pDateFrom;
  QDateEdit* m_pDateTo;
  CDialogButton* m_pOk;
  CDialogButton* m_pCancel;
  bool m_bShownOnce = false;
};
