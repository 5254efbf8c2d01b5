// The buttons' sounds (135 on entering, 136 on pressing). A sound is dropped when one
// is still playing, and without an audio device nothing is heard and nothing fails.
#pragma once

void PlayButtonSound(int soundId);
// How many sounds were started since the program began (also those no device plays).
int ButtonSoundsStarted();
// Frees the players once no sound is still loading; called before QApplication goes.
void ReleaseButtonSounds();
