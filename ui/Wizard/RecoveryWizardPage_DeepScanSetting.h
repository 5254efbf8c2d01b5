// Wizard page 4, the last: Deep Scan on or off, and the file types it looks for. The
// page keeps no flag of its own: the radio buttons and the registry's selected flags
// are its state. It opens with Deep Scan off and the type tree disabled.
#pragma once

#include "ui/Wizard/WizardPage.h"

class CRawFileTypeTreeCtrl;
class QLabel;
class QRadioButton;

class CRecoveryWizardPage_DeepScanSetting : public CWizardPage {
  Q_OBJECT

 public:

  explicit CRecoveryWizardPage_DeepScanSetting(QWidget* parent);

  bool OnWizardNext() override;

  // The type tree exists once the page is created.
  CRawFileTypeTreeCtrl* TypeTree() const { return m_pTypeTree; }
  QRadioButton* UseButton() const { return m_pUse; }
  QRadioButton* DoNotUseButton() const { return m_pDoNotUse; }

 public slots:
  // Tree enabled exactly when Deep Scan is to be used.
  void Synchronise();

 protected:
  void OnInitDialog() override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void LayoutControls();

  QLabel* m_pDescription;
  CRawFileTypeTreeCtrl* m_pTypeTree = nullptr;
  QRadioButton* m_pUse;
  QRadioButton* m_pDoNotUse;
};
