// The recovery wizard: the modal frame that holds the Back, Next and Cancel buttons and
// five pages, one shown at a time above the buttons. The pages are made when the wizard
// opens (their initialisations have effects: the previous scan's file systems are
// deleted and the Deep Scan type selection is reset), in this order: Welcome, Load Scan
// Result, Select Device, Recovery Method, Deep Scan Setting (page indexes 0 to 4).
//
// Use: construct on the stack, exec(). After QDialog::Accepted read IsNewScan() (a new
// scan was chosen; false: a saved result was loaded during the wizard) and IsQuickScan().
// The chosen device is left in the recovery context (SelectDevice), the Deep Scan types
// in the raw file-type registry's selected flags.
#pragma once

#include <QVector>

#include "ui/Dialogs/ColorfulDialog.h"
#include "ui/Wizard/RecoveryWizardPage_DeepScanSetting.h"
#include "ui/Wizard/RecoveryWizardPage_LoadScanResult.h"
#include "ui/Wizard/RecoveryWizardPage_RecoveryMethod.h"
#include "ui/Wizard/RecoveryWizardPage_SelectDevice.h"
#include "ui/Wizard/RecoveryWizardPage_Welcome.h"

class CSmallButton;

class CRecoveryWizardDlg : public CColorfulDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 177;
  static constexpr int kBackId = 1034;
  static constexpr int kNextId = 1035;
  static constexpr int kPageCount = 5;
  static constexpr int kDefaultWidth = 600;
  static constexpr int kDefaultHeight = 450;

  explicit CRecoveryWizardDlg(QWidget* parent = nullptr);
  ~CRecoveryWizardDlg() override;

  virtual bool AddPage(CWizardPage* page);
  virtual void SetActivePage(int index);
  virtual CWizardPage* GetActivePage();
  virtual int GetActiveIndex();

  // Queue a click on Next or Back, handled after the current handler has returned.
  void PostNextCommand();
  void PostBackCommand();
  // Ends the wizard from a page (Load Scan Result after a load, Quick Scan).
  void EndWizard(int result) { done(result); }

  // The wizard's result, valid after Accepted.
  bool IsNewScan() const { return m_Welcome.IsNewScan(); }
  bool IsQuickScan() const { return m_RecoveryMethod.IsQuickScan(); }

  CRecoveryWizardPage_Welcome& Welcome() { return m_Welcome; }
  CRecoveryWizardPage_SelectDevice& SelectDevicePage() { return m_SelectDevice; }
  CRecoveryWizardPage_DeepScanSetting& DeepScanSetting() { return m_DeepScanSetting; }
  CRecoveryWizardPage_LoadScanResult& LoadScanResult() { return m_LoadScanResult; }
  CRecoveryWizardPage_RecoveryMethod& RecoveryMethod() { return m_RecoveryMethod; }
  CSmallButton* BackButton() const { return m_pBack; }
  CSmallButton* NextButton() const { return m_pNext; }
  CSmallButton* CancelButton() const { return m_pCancel; }
  CWizardPage* GetPage(int index) const { return index >= 0 && index < m_Pages.size() ? m_Pages[index] : nullptr; }
  int GetPageCount() const { return static_cast<int>(m_Pages.size()); }

 public slots:
  void OnWizardBack();
  void OnWizardNext();
  // Enter in the frame does nothing.
  void accept() override {}

 protected:
  // Runs once, when the wizard is first shown: the pages are created and page 0 shown.
  virtual void OnInitDialog();
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void LayoutButtons();
  void LayoutPages();

  CSmallButton* m_pBack;
  CSmallButton* m_pNext;
  CSmallButton* m_pCancel;
  CRecoveryWizardPage_Welcome m_Welcome;
  CRecoveryWizardPage_SelectDevice m_SelectDevice;
  CRecoveryWizardPage_DeepScanSetting m_DeepScanSetting;
  CRecoveryWizardPage_LoadScanResult m_LoadScanResult;
  CRecoveryWizardPage_RecoveryMethod m_RecoveryMethod;
  QVector<CWizardPage*> m_Pages;
  bool m_bInitialised = false;
};
