// A long job's window on screen, painted, before the job sends its first read: one read
// of a damaged disc can hold the user-interface thread for seconds, and a window the
// windowing system has not yet exposed (mapped, framed by the window manager) stays an
// empty frame for as long, whatever it painted before.
#pragma once

class QWidget;

// How long a shown window is waited for to be exposed; a platform that never exposes
// it (a headless one) costs a job no more than this.
constexpr int kExposeWaitMs = 500;

// Lets events through until the shown window is exposed (or waitMs has passed, or it
// was hidden meanwhile), then paints it and hands the picture to the windowing system.
void PaintOnScreenBeforeJob(QWidget* window, int waitMs = kExposeWaitMs);
