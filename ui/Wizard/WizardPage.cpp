#include "ui/Wizard/WizardPage.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPalette>

#include "Kernel/Base/Trace.h"
#include "ui/Wizard/RecoveryWizardDlg.h"
#include "ui/resources/ArtIds.h"
#include "ui/resources/Resources.h"

CWizardPage::CWizardPage(QWidget* parent) : QWidget(parent) {
  // White ground; children draw with black text on it and no background of their own.
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, Qt::white);
  palette.setColor(QPalette::WindowText, Qt::black);
  palette.setColor(QPalette::Button, Qt::white);
  palette.setColor(QPalette::ButtonText, Qt::black);
  setPalette(palette);
  setAutoFillBackground(false);
  // Page windows start hidden; the frame shows one at a time.
  hide();
}

void CWizardPage::Create() {
  if (m_bCreated) return;
  m_bCreated = true;
  OnInitDialog();
}

void CWizardPage::OnInitDialog() {
  QFont font = this->font();
  // The dialog font enlarged by half (cut toward zero), in bold.
  if (font.pixelSize() > 0) {
    font.setPixelSize(font.pixelSize() * 3 / 2);
  } else {
    font.setPointSize(static_cast<int>(font.pointSizeF() * 1.5));
  }
  font.setWeight(QFont::Bold);
  m_TitleFont = font;
}

void CWizardPage::DestroyPage() {
  hide();
  m_bCreated = false;
}

CRecoveryWizardDlg* CWizardPage::GetWizard() const { return qobject_cast<CRecoveryWizardDlg*>(parentWidget()); }

void CWizardPage::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::white);
  if (m_nTitleId == 0) return;
  QRect band = rect();
  band.setBottom(kBannerHeight - 1);
  painter.fillRect(band, kBannerColour);
  painter.save();
  painter.setPen(Qt::white);
  painter.setFont(m_TitleFont);
  painter.drawText(band.adjusted(30, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, m_strTitle);
  const QIcon icon = resources::LoadIcon(resources::icon::kWizardBanner);
  if (!icon.isNull()) {
    const int y = (band.height() - kBannerIconSize) / 2;
    icon.paint(&painter, QRect(band.right() + 1 - 60, y, kBannerIconSize, kBannerIconSize));
  }
  painter.restore();
}

void CWizardPage::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Escape:
      // Esc inside a page leaves the page and the wizard open.
      TracePrint("CSingleView::OnCancel();\n");
      event->accept();
      return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      event->accept();
      return;
    default:
      QWidget::keyPressEvent(event);
  }
}
