/*
 * Takes the user's starting choice and steers the wizard by it. OnInitDialog preselects the new
 * scan, and OnWizardNext stores the choice and, for a new scan, posts a second Next to the frame.
 * IsNewScan therefore reports the choice as of the last Next, not the buttons' present state.
 */
#include "ui/Wizard/RecoveryWizardPage_Welcome.h"

#include <QLabel>
#include <QRadioButton>

#include "ui/Strings/ProgramStrings.h"
#include "ui/Strings/StringIds.h"
#include "ui/Wizard/RecoveryWizardDlg.h"

CRecoveryWizardPage_Welcome::CRecoveryWizardPage_Welcome(QWidget* parent)
    : CWizardPage(parent),
      m_pWelcomeText(new QLabel(UiString(kIdsWelcomeText), this)),
      m_pContinueText(new QLabel(UiString(kIdsContinueText), this)),
      m_pNewScan(new QRadioButton(UiString(kIdsNewScan), this)),
      m_pLoadResult(new QRadioButton(UiString(kIdsLoadResult), this)) {
  SetTitle(UiString(kIdsWizardTitle));
  m_pWelcomeText->setWordWrap(true);
  m_pWelcomeText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void CRecoveryWizardPage_Welcome::OnInitDialog() {
  CWizardPage::OnInitDialog();
  // Radio buttons with the same parent exclude each other, so checking this one also clears
  // m_pLoadResult.
  m_pNewScan->setChecked(true);
}

bool CRecoveryWizardPage_Welcome::OnWizardNext() {
  m_bNewScan = m_pNewScan->isChecked();
  // The Load Scan Result page comes next; a new scan passes over it at once.
  if (m_bNewScan) {
    if (CRecoveryWizardDlg* wizard = GetWizard()) wizard->PostNextCommand();
  }
  return true;
}

void CRecoveryWizardPage_Welcome::resizeEvent(QResizeEvent* event) {
  CWizardPage::resizeEvent(event);
  const int w = width();
  m_pWelcomeText->setGeometry(30, 80, w - 60, 110);
  m_pNewScan->setGeometry(40, 200, w - 70, 22);
  m_pLoadResult->setGeometry(40, 228, w - 70, 22);
  m_pContinueText->setGeometry(30, 270, w - 60, 20);
}
