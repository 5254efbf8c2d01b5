#include "ui/Preview/PreviewVideoAudioDlg.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QTimer>
#include <QTimerEvent>
#include <QUrl>
#include <QVBoxLayout>
#include <QVideoWidget>

#include "ui/Dialogs/MessageBox.h"
#include "ui/Strings/ProgramStrings.h"
#include "ui/Strings/StringIds.h"

CPreviewVideoAudioDlg::CPreviewVideoAudioDlg(QWidget* parent) : CColorfulDialog(kTemplateId, parent) {
  setWindowTitle(UiString(kIdsViewAsAudioVideo));
  setFixedSize(480, 360);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
}

CPreviewVideoAudioDlg::~CPreviewVideoAudioDlg() { StopPlayer(); }

bool CPreviewVideoAudioDlg::OnInitDialog() {
  m_nTimer = startTimer(kPollIntervalMs);
  m_pPlayer = new QMediaPlayer(this);
  if (!m_pPlayer->isAvailable()) {
    delete m_pPlayer;
    m_pPlayer = nullptr;
    ShowMessage(kIdsMediaPlayerFailed);
    reject();
    return false;
  }
  m_pVideo = new QVideoWidget(this);
  m_pVideo->setObjectName(QStringLiteral("player"));
  // The player's area is black, as a player's is, also while a file has no picture.
  QPalette palette = m_pVideo->palette();
  palette.setColor(QPalette::Window, Qt::black);
  m_pVideo->setPalette(palette);
  m_pVideo->setAutoFillBackground(true);
  layout()->addWidget(m_pVideo);
  m_pPlayer->setVideoOutput(m_pVideo);
  // The back end crashes with an audio output on a machine that has no sound device;
  // there the file plays without sound.
  if (!QMediaDevices::audioOutputs().isEmpty()) {
    m_pAudio = new QAudioOutput(this);
    m_pPlayer->setAudioOutput(m_pAudio);
  }
  // Played once, from the start, without the player's own controls or menus.
  m_pPlayer->setLoops(1);
  m_pPlayer->setSource(QUrl::fromLocalFile(QString::fromStdString(m_strPath)));
  m_pPlayer->play();
  return true;
}

int CPreviewVideoAudioDlg::exec() {
  QTimer::singleShot(0, this, [this] { OnInitDialog(); });
  return CColorfulDialog::exec();
}

bool CPreviewVideoAudioDlg::HasFailed() const {
  if (!m_pPlayer) return false;
  if (m_pPlayer->error() != QMediaPlayer::NoError) return true;
  switch (m_pPlayer->mediaStatus()) {
    case QMediaPlayer::InvalidMedia:
      return true;
    case QMediaPlayer::LoadedMedia:
    case QMediaPlayer::BufferingMedia:
    case QMediaPlayer::BufferedMedia:
    case QMediaPlayer::EndOfMedia:
      // Opened, but with nothing in it to play.
      return !m_pPlayer->hasAudio() && !m_pPlayer->hasVideo();
    default:
      return false;
  }
}

void CPreviewVideoAudioDlg::timerEvent(QTimerEvent* event) {
  if (event->timerId() == m_nTimer && m_nTimer != 0) {
    if (HasFailed()) {
      killTimer(m_nTimer);
      m_nTimer = 0;
      m_bFailureReported = true;
      ShowMessage(kIdsPlayFailed, -1, mb::kIconError);
    }
    return;
  }
  CColorfulDialog::timerEvent(event);
}

void CPreviewVideoAudioDlg::StopPlayer() {
  if (m_nTimer != 0) {
    killTimer(m_nTimer);
    m_nTimer = 0;
  }
  if (!m_pPlayer) return;
  // Stopped and given no source, the player lets go of the file, so the caller can
  // remove it once the window has closed.
  m_pPlayer->stop();
  m_pPlayer->setSource(QUrl());
  delete m_pPlayer;
  m_pPlayer = nullptr;
}

void CPreviewVideoAudioDlg::done(int result) {
  StopPlayer();
  CColorfulDialog::done(result);
}
