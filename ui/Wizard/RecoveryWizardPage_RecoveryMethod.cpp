/*
 * Offers Quick Scan or Full Scan and records the choice when Next is pressed. Quick Scan closes
 * the wizard with Accepted from here, while Full Scan simply lets the frame move on to the next
 * page.
 */
#include "ui/Wizard/RecoveryWizardPage_RecoveryMethod.h"

#include <QLabel>
#include <QRadioButton>

#include "ui/Strings/ProgramStrings.h"
#include "ui/Strings/StringIds.h"
#include "ui/Wizard/RecoveryWizardDlg.h"

CRecoveryWizardPage_RecoveryMethod::CRecoveryWizardPage_RecoveryMethod(QWidget* parent)
    : CWizardPage(parent),
      m_pQuickScan(new QRadioButton(UiString(kIdsQuickScan), this)),
      m_pFullScan(new QRadioButton(UiString(kIdsFullScan), this)),
      m_pQuickText(new QLabel(UiString(kIdsQuickScanText), this)),
      m_pFullText(new QLabel(UiString(kIdsFullScanText), this)),
      m_pHint(new QLabel(UiString(kIdsMethodHint), this)) {
  SetTitle(UiString(kIdsMethodTitle));
  m_pQuickText->setWordWrap(true);
  m_pFullText->setWordWrap(true);
  m_pHint->setWordWrap(true);
  QPalette hint = m_pHint->palette();
  // QLabel draws its text in the WindowText colour, so changing this role colours the hint alone.
  hint.setColor(QPalette::WindowText, kHintColour);
  m_pHint->setPalette(hint);
}

void CRecoveryWizardPage_RecoveryMethod::OnInitDialog() {
  CWizardPage::OnInitDialog();
  // Radio buttons with the same parent exclude each other, so this default leaves Full Scan
  // unchecked.
  m_pQuickScan->setChecked(true);
}

bool CRecoveryWizardPage_RecoveryMethod::OnWizardNext() {
  // Stored before EndWizard, so the caller finds the choice once exec() returns. Going back and
  // pressing Next again overwrites it.
  m_bQuickScan = m_pQuickScan->isChecked();
  // A Quick Scan needs no Deep Scan setting: the wizard ends here.
  if (m_bQuickScan) {
    if (CRecoveryWizardDlg* wizard = GetWizard()) wizard->EndWizard(QDialog::Accepted);
  }
  return true;
}

void CRecoveryWizardPage_RecoveryMethod::resizeEvent(QResizeEvent* event) {
  CWizardPage::resizeEvent(event);
  const int w = width();
  m_pQuickScan->setGeometry(30, 80, w - 60, 22);
  // Each text starts 20 pixels to the right of its button and ends 10 pixels further right: at
  // width 600 the button spans 30 to 570, the text 50 to 570.
  m_pQuickText->setGeometry(50, 104, w - 80, 36);
  m_pFullScan->setGeometry(30, 150, w - 60, 22);
  m_pFullText->setGeometry(50, 174, w - 80, 52);
  m_pHint->setGeometry(30, 240, w - 60, 36);
}
