// Wizard page 3: Quick Scan, which ends the wizard, or Full Scan, which goes on to the
// Deep Scan setting.
#pragma once

#include "ui/Wizard/WizardPage.h"

class QLabel;
class QRadioButton;

class CRecoveryWizardPage_RecoveryMethod : public CWizardPage {
  Q_OBJECT

 public:
  static constexpr QColor kHintColour{255, 0, 0};

  explicit CRecoveryWizardPage_RecoveryMethod(QWidget* parent);

  bool OnWizardNext() override;

  QRadioButton* QuickScanButton() const { return m_pQuickScan; }
  QRadioButton* FullScanButton() const { return m_pFullScan; }
  QLabel* Hint() const { return m_pHint; }
  // True: Quick Scan chosen at Next; false: Full Scan.
  bool IsQuickScan() const { return m_bQuickScan; }

 protected:
  void OnInitDialog() override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QRadioButton* m_pQuickScan;
  QRadioButton* m_pFullScan;
  QLabel* m_pQuickText;
  QLabel* m_pFullText;
  QLabel* m_pHint;
  bool m_bQuickScan = false;
};
