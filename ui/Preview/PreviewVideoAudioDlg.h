// "View as Audio/Video": plays a found file with Qt Multimedia (its ffmpeg back end).
// A player that cannot be made gives message 102 and closes the window; a file the
// player cannot play gives message 203 once, about a second after opening, and the
// window stays open until the user closes it. Without a sound device the file plays
// without sound.
#pragma once

#include <string>

#include "ui/Dialogs/ColorfulDialog.h"

class QAudioOutput;
class QMediaPlayer;
class QVideoWidget;

class CPreviewVideoAudioDlg : public CColorfulDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 163;
  static constexpr int kPollTimerId = 1002;
  static constexpr int kPollIntervalMs = 1000;

  explicit CPreviewVideoAudioDlg(QWidget* parent = nullptr);
  ~CPreviewVideoAudioDlg() override;

  void SetPath(const std::string& path) { m_strPath = path; }
  // Makes the player and starts playing; false (after message 102) when no player
  // could be made.
  bool OnInitDialog();
  int exec() override;

  // True once playing the file has failed.
  bool HasFailed() const;
  QMediaPlayer* GetPlayer() const { return m_pPlayer; }
  bool HasAudioOutput() const { return m_pAudio != nullptr; }
  bool FailureReported() const { return m_bFailureReported; }

 protected:
  void timerEvent(QTimerEvent* event) override;
  void done(int result) override;

 private:
  void StopPlayer();

  std::string m_strPath;
  QMediaPlayer* m_pPlayer = nullptr;
  QAudioOutput* m_pAudio = nullptr;
  QVideoWidget* m_pVideo = nullptr;
  int m_nTimer = 0;
  bool m_bFailureReported = false;
};
