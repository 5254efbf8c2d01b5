// The Filter command's dialog: name or extension patterns, a size range in KB, a date
// range of the modified time, and which kinds of files are shown. Made anew for every
// Filter command; it opens with the name test and both kinds of files ticked, and the
// caller reads Settings() after Accepted.
#pragma once

#include <QString>

#include "ui/Context/FilterSettings.h"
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

  // What was chosen, valid after Accepted: sizes in bytes, the last date moved to the
  // end of its day, the pattern text cut into its patterns.
  const FilterSettings& Settings() const { return m_Settings; }

  // Enables or disables the criteria controls (not the arrows, not the buttons).
  void EnableFilterControls(bool enable);

  // The controls, for tests and the screenshots.
  QLineEdit* SizeField(int which) const { return which == 0 ? m_pSizeFrom : m_pSizeTo; }
  QComboBox* PatternBox() const { return m_pPattern; }
  QRadioButton* UseFilterButton() const { return m_pUseFilter; }
  QRadioButton* NoFilterButton() const { return m_pNoFilter; }
  QDateEdit* DateField(int which) const { return which == 0 ? m_pDateFrom : m_pDateTo; }
  QCheckBox* ByNameBox() const { return m_pByName; }
  QCheckBox* BySizeBox() const { return m_pBySize; }
  QCheckBox* ByDateBox() const { return m_pByDate; }
  QCheckBox* ShowLostBox() const { return m_pShowLost; }
  QCheckBox* ShowNormalBox() const { return m_pShowNormal; }
  CDialogButton* OkButton() const { return m_pOk; }
  // Steps the size field by +1 or -1 (never below 0), as its arrows do.
  void StepSize(int which, int delta);

  void accept() override;

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void MakeControls();
  void LayOutControls();
  QWidget* MakeSizeField(QLineEdit** field, int which);
  // The controls as the dialog opens.
  void ShowStartingChoices();
  // False, after saying so, when a size field holds no integer.
  bool SizesAreIntegers();
  FilterSettings ReadControls() const;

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
  FilterSettings m_Settings;
};
