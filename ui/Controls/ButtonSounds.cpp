#include "ui/Controls/ButtonSounds.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSoundEffect>
#include <QThread>
#include <map>
#include <memory>

#include "ui/resources/Resources.h"

namespace {

std::map<int, std::unique_ptr<QSoundEffect>>& Players() {
  static std::map<int, std::unique_ptr<QSoundEffect>> players;
  return players;
}

int g_started = 0;

}  // namespace

void PlayButtonSound(int soundId) {
  auto& players = Players();
  std::unique_ptr<QSoundEffect>& player = players[soundId];
  if (!player) {
    const QUrl url = resources::SoundUrl(soundId);
    if (url.isEmpty()) return;
    player = std::make_unique<QSoundEffect>();
    player->setSource(url);
    player->setVolume(0.5f);
  }
  for (const auto& [id, other] : players) {
    if (other && other->isPlaying()) return;
  }
  ++g_started;
  player->play();
}

int ButtonSoundsStarted() { return g_started; }

void ReleaseButtonSounds() {
  // Qt's sample cache deadlocks when it is torn down while its loader thread still
  // decodes a sound, so every load is let finish first (it takes milliseconds).
  QElapsedTimer waited;
  waited.start();
  for (const auto& [id, player] : Players()) {
    while (player && player->status() == QSoundEffect::Loading && waited.elapsed() < 5000) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
      QThread::msleep(2);
    }
  }
  Players().clear();
}
