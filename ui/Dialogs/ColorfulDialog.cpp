/*
 * Gives dialogs their common background through the palette and a direct fill, and shows message
 * boxes with the dialog as parent.
 */
#include "ui/Dialogs/ColorfulDialog.h"

#include <QPainter>
#include <QPalette>

#include "ui/Dialogs/MessageBox.h"

CColorfulDialog::CColorfulDialog(int /*templateId*/, QWidget* parent) : QDialog(parent) {
  ApplyDialogLook(this);
  // No "What's this?" button: help requests are not answered here.
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
}

void CColorfulDialog::ApplyDialogLook(QWidget* widget) {
  // Starts from the widget's own palette, so roles not set here, such as the base colour of edit
  // fields, are kept.
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Window, kBackground);
  palette.setColor(QPalette::WindowText, Qt::black);
  palette.setColor(QPalette::Button, kBackground);
  palette.setColor(QPalette::ButtonText, Qt::black);
  widget->setPalette(palette);
}

int CColorfulDialog::ShowMessage(int textId, int captionId, int type) {
  return ShowMessageId(this, textId, captionId, type);
}

void CColorfulDialog::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  // Filled before the base handler runs, so it cannot cover what that draws.
  painter.fillRect(rect(), kBackground);
  QDialog::paintEvent(event);
}
