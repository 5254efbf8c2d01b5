// The preview windows on the sample disc's files: a picture larger than the window
// (scroll bars) and one smaller (grey around it), a text file, an RTF document and the
// audio player on a WAV.
#include <QApplication>
#include <QElapsedTimer>
#include <QMediaPlayer>

#include "screenshots/Screenshots.h"
#include "support/UiTestSupport.h"
#include "ui/Preview/PreviewImageDlg.h"
#include "ui/Preview/PreviewTextDlg.h"
#include "ui/Preview/PreviewVideoAudioDlg.h"

namespace {

std::string Source(const char* relative) { return (uitest::GetSampleDisc().source / relative).string(); }

void Image(ShotWriter& out, const char* file, const QString& name) {
  CPreviewImageDlg dialog;
  dialog.SetPath(Source(file));
  if (!dialog.LoadImage()) return;
  out.Save(&dialog, name);
  dialog.close();
}

void Text(ShotWriter& out, const char* file, const QString& name) {
  CPreviewTextDlg dialog;
  dialog.SetPath(Source(file));
  if (!dialog.OnInitDialog()) return;
  out.Save(&dialog, name);
  dialog.close();
}

}  // namespace

void ShotsPreview(ShotWriter& out) {
  Image(out, "Pictures/Holiday/sunset.jpg", QStringLiteral("preview-image"));
  Image(out, "Pictures/logo.png", QStringLiteral("preview-image-small"));
  Text(out, "Documents/readme.txt", QStringLiteral("preview-text"));
  Text(out, "Documents/notes.rtf", QStringLiteral("preview-rtf"));

  uitest::MessageRecorder recorder;
  CPreviewVideoAudioDlg player;
  player.SetPath(Source("Music/chime.wav"));
  player.show();
  if (player.OnInitDialog()) {
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 3000 && player.GetPlayer()->mediaStatus() == QMediaPlayer::LoadingMedia) {
      QApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    out.Save(&player, QStringLiteral("preview-audio"));
  }
  player.close();
}
