/*
 * Turns a pair of radio buttons and a type tree into the registry's selected flags. While the page
 * is open, the tree writes its checks to the registry itself; leaving with Next either keeps those
 * flags or clears them all. Synchronise ties the two buttons and the tree's enabled state
 * together, and runs on each click and once at initialisation.
 */
#include "ui/Wizard/RecoveryWizardPage_DeepScanSetting.h"

#include <QLabel>
#include <QRadioButton>
#include <algorithm>

#include "Kernel/RawScan/KRawScanMgr.h"
#include "ui/Strings/ProgramStrings.h"
#include "ui/Strings/StringIds.h"
#include "ui/Wizard/RawFileTypeTree.h"

CRecoveryWizardPage_DeepScanSetting::CRecoveryWizardPage_DeepScanSetting(QWidget* parent)
    : CWizardPage(parent),
      m_pDescription(new QLabel(UiString(kIdsDeepScanText), this)),
      m_pUse(new QRadioButton(UiString(kIdsUseDeepScan), this)),
      m_pDoNotUse(new QRadioButton(UiString(kIdsNoDeepScan), this)) {
  SetTitle(UiString(kIdsDeepScanTitle));
  m_pDescription->setWordWrap(true);
  m_pDescription->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  connect(m_pUse, &QRadioButton::clicked, this, &CRecoveryWizardPage_DeepScanSetting::Synchronise);
  connect(m_pDoNotUse, &QRadioButton::clicked, this, &CRecoveryWizardPage_DeepScanSetting::Synchronise);
}

void CRecoveryWizardPage_DeepScanSetting::OnInitDialog() {
  CWizardPage::OnInitDialog();
  // Making the tree builds it, which resets every type's selected flag.
  m_pTypeTree = new CRawFileTypeTreeCtrl(this);
  m_pTypeTree->setObjectName(QStringLiteral("types"));
  m_pTypeTree->stackUnder(m_pDoNotUse);
  m_pUse->setChecked(false);
  Synchronise();
  LayoutControls();
  m_pTypeTree->show();
}

// The Use button alone decides; the other button and the tree follow it. The tree is null until
// OnInitDialog has made it.
void CRecoveryWizardPage_DeepScanSetting::Synchronise() {
  const bool use = m_pUse->isChecked();
  m_pUse->setChecked(use);
  m_pDoNotUse->setChecked(!use);
  if (m_pTypeTree) m_pTypeTree->setEnabled(use);
}

bool CRecoveryWizardPage_DeepScanSetting::OnWizardNext() {
  if (m_pDoNotUse->isChecked()) {
    // Disabling the tree leaves its types selected in the registry, including those selected when
    // it was built, so declining Deep Scan must clear each flag here.
    KRawScanMgr registry;
    const int count = registry.GetTypeCount();
    for (int i = 0; i < count; ++i) registry.SetTypeSelected(i, 0);
  }
  return true;
}

void CRecoveryWizardPage_DeepScanSetting::resizeEvent(QResizeEvent* event) {
  CWizardPage::resizeEvent(event);
  LayoutControls();
}

void CRecoveryWizardPage_DeepScanSetting::LayoutControls() {
  const int w = width();
  const int h = height();
  m_pDescription->setGeometry(10, 65, w - 20, 35);
  m_pUse->setGeometry(20, 100, w - 30, 20);
  // The tree ends 5 pixels above the lower button: at height 406 it spans 125 to 371 and the
  // button starts at 376. Below height 160 the tree's height stays 0.
  if (m_pTypeTree) m_pTypeTree->setGeometry(40, 125, w - 50, std::max(0, h - 160));
  m_pDoNotUse->setGeometry(20, h - 30, w - 30, 15);
}
