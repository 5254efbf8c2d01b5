// Message boxes: the program's texts shown to the user, captioned with the program's
// name unless a caption is given. Type bits and answers keep the numbers the windows
// test for (0 OK, 1 OK/Cancel, 3 Yes/No/Cancel, 4 Yes/No; answers 1 OK, 2 Cancel,
// 6 Yes, 7 No). Tests put a recorder in place of the real boxes.
#pragma once

#include <QString>
#include <memory>

class QMessageBox;
class QWidget;

namespace mb {
constexpr int kOk = 0x0;
constexpr int kOkCancel = 0x1;
constexpr int kYesNoCancel = 0x3;
constexpr int kYesNo = 0x4;
constexpr int kButtonsMask = 0xF;
constexpr int kIconError = 0x10;
constexpr int kIconQuestion = 0x20;
constexpr int kIconWarning = 0x30;
constexpr int kIconInformation = 0x40;
constexpr int kIconMask = 0xF0;

constexpr int kIdOk = 1;
constexpr int kIdCancel = 2;
constexpr int kIdYes = 6;
constexpr int kIdNo = 7;
}  // namespace mb

// Whatever shows the boxes. The default shows a QMessageBox.
class MessageBoxService {
 public:
  virtual ~MessageBoxService() = default;
  virtual int Show(QWidget* parent, const QString& text, const QString& caption, int type) = 0;
};

// Puts service in place (not owned); null brings back the real boxes. Returns the one
// that was in place.
MessageBoxService* SetMessageBoxService(MessageBoxService* service);

// The program's name, the caption of every box that is given none.
QString ApplicationName();

// Shows text; an empty caption becomes the program's name. Returns the answer.
int ShowMessageBox(QWidget* parent, const QString& text, const QString& caption = QString(),
                   int type = mb::kOk);
// The box the real service shows for text, caption and type, made but not run (the
// screenshots picture it).
std::unique_ptr<QMessageBox> MakeMessageBox(QWidget* parent, const QString& text, const QString& caption, int type);
// The same with texts from the string table; captionId -1 for the program's name.
int ShowMessageId(QWidget* parent, int textId, int captionId = -1, int type = mb::kOk);
