/*
 * Turns text, caption and type bits into a message box, and the button pressed into an answer
 * number. ShowMessageId looks up the strings and calls ShowMessageBox, which settles the caption
 * and asks the service in place. The default service builds its box with MakeMessageBox and waits
 * for the answer.
 */
#include "ui/Dialogs/MessageBox.h"

#include <QMessageBox>

#include "ui/Strings/ProgramStrings.h"
#include "ui/Strings/StringIds.h"

namespace {

class QtMessageBoxes : public MessageBoxService {
 public:
  int Show(QWidget* parent, const QString& text, const QString& caption, int type) override {
    switch (MakeMessageBox(parent, text, caption, type)->exec()) {
      case QMessageBox::Ok: return mb::kIdOk;
      case QMessageBox::Yes: return mb::kIdYes;
      case QMessageBox::No: return mb::kIdNo;
      default: return mb::kIdCancel;
    }
  }
};

QMessageBox::Icon IconFor(int type) {
  // The icon is a number in its own four bits, not a set of flags. Type 0x34 gives 0x30 here, a
  // warning, and 0x4 in ButtonsFor, Yes and No.
  switch (type & mb::kIconMask) {
    case mb::kIconError: return QMessageBox::Critical;
    case mb::kIconQuestion: return QMessageBox::Question;
    case mb::kIconWarning: return QMessageBox::Warning;
    case mb::kIconInformation: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
  }
}

QMessageBox::StandardButtons ButtonsFor(int type) {
  switch (type & mb::kButtonsMask) {
    case mb::kOkCancel: return QMessageBox::Ok | QMessageBox::Cancel;
    case mb::kYesNoCancel: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case mb::kYesNo: return QMessageBox::Yes | QMessageBox::No;
    default: return QMessageBox::Ok;
  }
}

QtMessageBoxes g_qtMessageBoxes;
MessageBoxService* g_service = nullptr;

}  // namespace

MessageBoxService* SetMessageBoxService(MessageBoxService* service) {
  // Never null: the default service stands in, so a caller can hand the result back later to
  // restore what was there.
  MessageBoxService* previous = g_service ? g_service : &g_qtMessageBoxes;
  g_service = service;
  return previous;
}

QString ApplicationName() { return UiString(kIdsAppName); }

std::unique_ptr<QMessageBox> MakeMessageBox(QWidget* parent, const QString& text, const QString& caption, int type) {
  // The box has a parent as well as an owning pointer. Deleting it through the pointer also
  // detaches it from the parent, so the pointer must go before the parent does.
  return std::make_unique<QMessageBox>(IconFor(type), caption, text, ButtonsFor(type), parent);
}

int ShowMessageBox(QWidget* parent, const QString& text, const QString& caption, int type) {
  MessageBoxService* service = g_service ? g_service : &g_qtMessageBoxes;
  return service->Show(parent, text, caption.isEmpty() ? ApplicationName() : caption, type);
}

int ShowMessageId(QWidget* parent, int textId, int captionId, int type) {
  return ShowMessageBox(parent, UiString(textId), captionId == -1 ? QString() : UiString(captionId),
                        type);
}
