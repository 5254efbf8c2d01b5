/*
 * Steps through the wizard's pages and keeps them and the three buttons in place. No active index
 * is stored: the visible page is the active one, and Back and Next find it by asking the pages.
 * Each then lets that page's own handler decide, and moves one index on only if it returns true.
 * The page list is empty until the first show has run OnInitDialog, so navigation has nothing to
 * act on before that.
 */
#include "ui/Wizard/RecoveryWizardDlg.h"

#include <QGuiApplication>
#include <QResizeEvent>
#include <QScreen>

#include "ui/Controls/CoolButton.h"
#include "ui/Strings/ProgramStrings.h"
#include "ui/Strings/StringIds.h"

namespace {
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 23;
constexpr int kButtonMargin = 11;
constexpr int kButtonGap = 7;
}  // namespace

CRecoveryWizardDlg::CRecoveryWizardDlg(QWidget* parent)
    : CColorfulDialog(kTemplateId, parent),
      m_pBack(new CSmallButton(UiString(kIdsBack), this)),
      m_pNext(new CSmallButton(UiString(kIdsNext), this)),
      m_pCancel(new CSmallButton(UiString(kIdsCancelKey), this)),
      m_Welcome(this),
      m_SelectDevice(this),
      m_DeepScanSetting(this),
      m_LoadScanResult(this),
      m_RecoveryMethod(this) {
  setWindowTitle(UiString(kIdsWizardTitle));
  setSizeGripEnabled(false);
  // No button becomes the default: Enter in the frame does nothing.
  for (CSmallButton* button : {m_pBack, m_pNext, m_pCancel}) {
    button->setAutoDefault(false);
    button->setDefault(false);
  }
  m_pBack->setObjectName(QStringLiteral("back"));
  m_pNext->setObjectName(QStringLiteral("next"));
  m_pCancel->setObjectName(QStringLiteral("cancel"));
  connect(m_pBack, &QPushButton::clicked, this, &CRecoveryWizardDlg::OnWizardBack);
  connect(m_pNext, &QPushButton::clicked, this, &CRecoveryWizardDlg::OnWizardNext);
  connect(m_pCancel, &QPushButton::clicked, this, &QDialog::reject);
  resize(kDefaultWidth, kDefaultHeight);
  // A resize of a hidden widget delivers its resize event only at show, so the buttons are placed
  // here directly.
  LayoutButtons();
}

// The pages are members as well as child widgets. As members they are destroyed before the QWidget
// base and leave its child list, so the base does not delete them again; it does delete the
// buttons, which were made with new.
CRecoveryWizardDlg::~CRecoveryWizardDlg() = default;

void CRecoveryWizardDlg::showEvent(QShowEvent* event) {
  // Show events can come again, and a second OnInitDialog would append every page twice.
  if (!m_bInitialised) {
    m_bInitialised = true;
    OnInitDialog();
  }
  CColorfulDialog::showEvent(event);
}

void CRecoveryWizardDlg::OnInitDialog() {
  // Creating a page runs its initialisation at once, in this order.
  m_Welcome.Create();
  m_LoadScanResult.Create();
  m_SelectDevice.Create();
  m_RecoveryMethod.Create();
  m_DeepScanSetting.Create();
  // The order of these calls fixes the page indexes that Back and Next count through.
  AddPage(&m_Welcome);
  AddPage(&m_LoadScanResult);
  AddPage(&m_SelectDevice);
  AddPage(&m_RecoveryMethod);
  AddPage(&m_DeepScanSetting);
  SetActivePage(0);
  if (!parentWidget()) {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
      const QRect area = screen->availableGeometry();
      // For example, a 1920 x 1040 area at 0,0 has its centre at 959,519, so a 600 x 450 wizard
      // goes to 659,294.
      move(area.center() - QPoint(width() / 2, height() / 2));
    }
  }
  // The resize event sent before the first show found no pages to place, so they get their area
  // here.
  LayoutPages();
  m_pBack->hide();
}

bool CRecoveryWizardDlg::AddPage(CWizardPage* page) {
  m_Pages.append(page);
  return true;
}

// Works in index order: going from 1 to 2 deactivates the old page first, going from 2 to 1
// activates the new one first. An index outside the list hides all pages and leaves none active.
void CRecoveryWizardDlg::SetActivePage(int index) {
  for (int i = 0; i < m_Pages.size(); ++i) {
    CWizardPage* page = m_Pages[i];
    if (i == index) {
      page->ShowPage(true);
      page->OnActivate(true);
    } else {
      if (page->IsPageVisible()) page->OnActivate(false);
      page->ShowPage(false);
    }
  }
}

CWizardPage* CRecoveryWizardDlg::GetActivePage() {
  for (CWizardPage* page : m_Pages) {
    if (page->IsPageVisible()) return page;
  }
  return nullptr;
}

int CRecoveryWizardDlg::GetActiveIndex() {
  for (int i = 0; i < m_Pages.size(); ++i) {
    if (m_Pages[i]->IsPageVisible()) return i;
  }
  return -1;
}

void CRecoveryWizardDlg::PostNextCommand() {
  QMetaObject::invokeMethod(this, &CRecoveryWizardDlg::OnWizardNext, Qt::QueuedConnection);
}

void CRecoveryWizardDlg::PostBackCommand() {
  QMetaObject::invokeMethod(this, &CRecoveryWizardDlg::OnWizardBack, Qt::QueuedConnection);
}

void CRecoveryWizardDlg::OnWizardBack() {
  CWizardPage* page = GetActivePage();
  if (!page || !page->OnWizardBack()) return;
  const int previous = GetActiveIndex() - 1;
  if (previous < 0) return;
  SetActivePage(previous);
  if (previous == 0) m_pBack->hide();
}

void CRecoveryWizardDlg::OnWizardNext() {
  CWizardPage* page = GetActivePage();
  // A page may end the wizard inside its handler and still return true; the rest of this method
  // then runs after done().
  if (!page || !page->OnWizardNext()) return;
  const int next = GetActiveIndex() + 1;
  if (next < m_Pages.size()) {
    SetActivePage(next);
  } else {
    // Reached from the last page: index 4 gives 5, the page count. It calls done() because
    // accept() is overridden to do nothing.
    done(QDialog::Accepted);
  }
  m_pBack->show();
}

void CRecoveryWizardDlg::resizeEvent(QResizeEvent* event) {
  CColorfulDialog::resizeEvent(event);
  LayoutButtons();
  LayoutPages();
}

// Places the buttons from the right edge. At 600 x 450 all have y 416, with Cancel at x 514, Next
// at 432 and Back at 357, which touches Next without a gap.
void CRecoveryWizardDlg::LayoutButtons() {
  const int y = height() - kButtonMargin - kButtonHeight;
  int x = width() - kButtonMargin - kButtonWidth;
  m_pCancel->setGeometry(x, y, kButtonWidth, kButtonHeight);
  x -= kButtonGap + kButtonWidth;
  m_pNext->setGeometry(x, y, kButtonWidth, kButtonHeight);
  x -= kButtonWidth;
  m_pBack->setGeometry(x, y, kButtonWidth, kButtonHeight);
}

void CRecoveryWizardDlg::LayoutPages() {
  QRect area = rect();
  // QRect's bottom is inclusive, hence the extra 1: with Next at y 416 the pages end at row 405
  // and ten rows stay free. LayoutButtons must have run first.
  if (m_pNext) area.setBottom(m_pNext->geometry().top() - 10 - 1);
  for (CWizardPage* page : m_Pages) {
    page->setGeometry(area);
    page->update();
  }
}
