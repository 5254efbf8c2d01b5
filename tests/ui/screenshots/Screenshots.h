// The screenshot maker: every window of the program in its main states, written as PNG
// files offscreen. Each area of the user interface has one function that takes its
// pictures; ScreenshotList.cpp lists them.
#pragma once

#include <QString>

class QWidget;

class ShotWriter {
 public:
  explicit ShotWriter(const QString& folder) : m_strFolder(folder) {}
  // Writes widget (shown and laid out first) as <name>.png.
  void Save(QWidget* widget, const QString& name);
  int Count() const { return m_nCount; }

 private:
  QString m_strFolder;
  int m_nCount = 0;
};

using ShotFunction = void (*)(ShotWriter& out);

struct ShotArea {
  const char* name;
  ShotFunction take;
};

// Every area, in the order its pictures are taken.
const ShotArea* ShotAreas(int* count);

void ShotsFoundation(ShotWriter& out);
void ShotsMainWindow(ShotWriter& out);
void ShotsWizard(ShotWriter& out);
void ShotsBrowser(ShotWriter& out);
void ShotsScanning(ShotWriter& out);
void ShotsSave(ShotWriter& out);
void ShotsPreview(ShotWriter& out);
