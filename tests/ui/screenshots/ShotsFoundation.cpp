// Skinned buttons in their four states, the progress window in bar and marquee form,
// the waiting note and a message box.
#include <QApplication>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QVBoxLayout>

#include "screenshots/Screenshots.h"
#include "ui/Controls/CoolButton.h"
#include "ui/Dialogs/ColorfulDialog.h"
#include "ui/Dialogs/MessageBox.h"
#include "ui/Dialogs/ProgressDlg.h"
#include "ui/Strings/ProgramStrings.h"
#include "ui/Strings/StringIds.h"

namespace {

// Delivers the enter event directly, before returning, so the hover state needs no real pointer.
void SendEnter(QWidget* widget) {
  QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), widget->mapToGlobal(QPointF(5, 5)));
  QApplication::sendEvent(widget, &enter);
}

// One row per preset: normal, hover, pressed, disabled.
void ButtonStates(ShotWriter& out) {
  CColorfulDialog sheet(0, nullptr);
  sheet.setWindowTitle(QStringLiteral("Buttons"));
  auto* rows = new QVBoxLayout(&sheet);
  const char* states[] = {"Normal", "Hover", "Pressed", "Disabled"};
  for (int preset = 0; preset < 2; ++preset) {
    auto* row = new QHBoxLayout;
    rows->addLayout(row);
    for (int state = 0; state < 4; ++state) {
      // The casts give both arms of the conditional one type; the sheet, as parent, owns the
      // buttons.
      CCoolButton* button = preset == 0 ? static_cast<CCoolButton*>(new CDialogButton(states[state], &sheet))
                                        : static_cast<CCoolButton*>(new CSmallButton(states[state], &sheet));
      button->setFixedSize(preset == 0 ? 88 : 75, preset == 0 ? 28 : 22);
      row->addWidget(button);
      // Column 0 stays as built; each later column gets one change, in the order of the headings
      // in states.
      if (state == 1) SendEnter(button);
      if (state == 2) button->setDown(true);
      if (state == 3) button->setEnabled(false);
    }
  }
  out.Save(&sheet, QStringLiteral("buttons-states"));
}

struct ProgressShot {
  ShotWriter* out;
  CProgressDlg* window;
  QString name;
};

// Takes the picture from inside the job that Run is given, so the window is caught with its work
// unfinished: the reports stop at 400 of 1000, two fifths of the maximum.
void ProgressShotJob(IProgress* sink, void* data) {
  auto* shot = static_cast<ProgressShot*>(data);
  sink->SetMaxValue(1000);
  for (u64 step = 0; step <= 400; ++step) sink->SetValue(step);
  // Repeats the value 400 three times, each time after queuing an empty call to the window, so
  // that an event is pending for it while the reported position stays the same.
  for (int tick = 0; tick < 3; ++tick) {
    QMetaObject::invokeMethod(shot->window, [] {}, Qt::QueuedConnection);
    sink->SetValue(400);
  }
  shot->out->Save(shot->window, shot->name);
}

}  // namespace

void ShotsFoundation(ShotWriter& out) {
  ButtonStates(out);

  CProgressDlg bar(nullptr);
  ProgressShot barShot{&out, &bar, QStringLiteral("progress-bar")};
  // Both windows run the same job; besides the text, only the last argument differs, false for the
  // bar and true for the marquee. The shot is passed as an untyped pointer, so it must be a
  // ProgressShot, the type the job casts it back to.
  bar.Run(&ProgressShotJob, &barShot, UiString(kIdsScanningDevices), false);
  CProgressDlg marquee(nullptr);
  ProgressShot marqueeShot{&out, &marquee, QStringLiteral("progress-marquee")};
  marquee.Run(&ProgressShotJob, &marqueeShot, UiString(kIdsBuildingTree), true);

  CWaitingDlg waiting;
  out.Save(&waiting, QStringLiteral("waiting-note"));

  QMessageBox box(QMessageBox::Question, ApplicationName(), UiString(kIdsConfirmExit),
                  QMessageBox::Yes | QMessageBox::No);
  out.Save(&box, QStringLiteral("message-box"));
}
