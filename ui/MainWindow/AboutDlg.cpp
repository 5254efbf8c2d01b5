#include "ui/MainWindow/AboutDlg.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "ui/Controls/CoolButton.h"
#include "ui/resources/ArtIds.h"
#include "ui/resources/Resources.h"

CAboutDlg::CAboutDlg(QWidget* parent) : CColorfulDialog(kTemplateId, parent) {
  setWindowTitle(QStringLiteral("About Orvane"));
  auto* icon = new QLabel(this);
  icon->setPixmap(resources::LoadIcon(resources::icon::kProgram).pixmap(32, 32));
  auto* text = new QLabel(QStringLiteral("Orvane V2.1.1"), this);
  auto* ok = new CDialogButton(QStringLiteral("OK"), this);
  ok->setFixedSize(88, 28);
  ok->setDefault(true);
  connect(ok, &QAbstractButton::clicked, this, &QDialog::accept);

  auto* row = new QHBoxLayout;
  row->setSpacing(16);
  row->addWidget(icon);
  row->addWidget(text, 1);
  row->addWidget(ok, 0, Qt::AlignTop);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(16, 16, 16, 16);
  layout->addLayout(row);
  setFixedSize(300, 80);
}
