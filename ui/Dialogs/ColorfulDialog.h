// The base of the program's dialogs: a light blue-grey background on which labels and
// buttons stand transparent, and message boxes from string-table ids.
#pragma once

#include <QColor>
#include <QDialog>

class CColorfulDialog : public QDialog {
  Q_OBJECT

 public:
  static constexpr QColor kBackground{233, 238, 246};

  // templateId names the dialog's layout (each dialog's kTemplateId); nothing reads it.
  CColorfulDialog(int templateId, QWidget* parent);

  // Shows string textId, captioned with string captionId (-1: the program's name), with
  // the box type bits of MessageBox.h; returns the answer.
  int ShowMessage(int textId, int captionId = -1, int type = 0);

  // Gives widget the dialog look: the background colour behind transparent labels and
  // buttons; edit fields and lists keep their own colours.
  static void ApplyDialogLook(QWidget* widget);

 protected:
  void paintEvent(QPaintEvent* event) override;
};
