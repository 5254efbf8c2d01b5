// Wizard page 0: a new scan, or a result an earlier run saved automatically.
#pragma once

#include "ui/Wizard/WizardPage.h"

class QLabel;
class QRadioButton;

class CRecoveryWizardPage_Welcome : public CWizardPage {
  Q_OBJECT

 public:

  explicit CRecoveryWizardPage_Welcome(QWidget* parent);

  bool OnWizardNext() override;

  QRadioButton* NewScanButton() const { return m_pNewScan; }
  QRadioButton* LoadResultButton() const { return m_pLoadResult; }
  // True: "Start with a new scan." chosen at Next; false: load a saved result.
  bool IsNewScan() const { return m_bNewScan; }

 protected:
  void OnInitDialog() override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QLabel* m_pWelcomeText;
  QLabel* m_pContinueText;
  QRadioButton* m_pNewScan;
  QRadioButton* m_pLoadResult;
  bool m_bNewScan = true;
};
