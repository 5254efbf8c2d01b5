// Wizard page 0: a new scan, or a result an earlier run saved automatically.
#pragma once

#include "ui/Wizard/WizardPage.h"

class QLabel;
class QRadioButton;

class CRecoveryWizardPage_Welcome : public CWizardPage {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 180;

  explicit CRecoveryWizardPage_Welcome(QWidget* parent);

  bool OnWizardNext() override;

  QRadioButton* NewScanButton() const { return m_pNewScan; }
  QRadioButton* LoadResultButton() const { return m_pLoadResult; }

  // 1: "Start with a new scan." chosen; 0: load a saved result. Read after the wizard.
  int m_bNewScan = 1;

 protected:
  void OnInitDialog() override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QLabel* m_pWelcomeText;
  QLabel* m_pContinueText;
  QRadioButton* m_pNewScan;
  QRadioButton* m_pLoadResult;
};
