/*
 * Builds a small fixed-size dialog with one row: the program's icon, the version text and an OK
 * button that closes it.
 */
#include "ui/MainWindow/AboutDlg.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "ProgramVersion.h"
#include "ui/Controls/CoolButton.h"
#include "ui/Strings/ProgramStrings.h"
#include "ui/Strings/StringIds.h"
#include "ui/resources/ArtIds.h"
#include "ui/resources/Resources.h"

CAboutDlg::CAboutDlg(QWidget* parent) : CColorfulDialog(kTemplateId, parent) {
  setWindowTitle(UiString(kIdsAboutTitle));
  auto* icon = new QLabel(this);
  icon->setPixmap(resources::LoadIcon(resources::icon::kProgram).pixmap(32, 32));
  // The version is the build's own.
  auto* text = new QLabel(UiString(kIdsAboutVersion).arg(QStringLiteral(ORVANE_VERSION_TEXT)), this);
  auto* ok = new CDialogButton(UiString(kIdsOk), this);
  ok->setFixedSize(88, 28);
  ok->setDefault(true);
  connect(ok, &QAbstractButton::clicked, this, &QDialog::accept);

  auto* row = new QHBoxLayout;
  row->setSpacing(16);
  row->addWidget(icon);
  // The text takes the spare width, which pushes OK to the right edge.
  row->addWidget(text, 1);
  row->addWidget(ok, 0, Qt::AlignTop);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(16, 16, 16, 16);
  layout->addLayout(row);
  // The margins of 16 leave 48 of the 80 pixels in height, enough for the 32-pixel icon and the
  // 28-pixel button.
  setFixedSize(300, 80);
}
