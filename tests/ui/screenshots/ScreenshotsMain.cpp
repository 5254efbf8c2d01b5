// orvane_screenshots OUTDIR [AREA...]: writes a picture of every window, over the sample
// disc in emulated drive 0, into OUTDIR.
#include <QApplication>
#include <QDir>
#include <QWidget>
#include <cstdio>
#include <cstring>

#include "screenshots/Screenshots.h"
#include "support/UiTestSupport.h"
#include "ui/App/UiObjects.h"

void ShotWriter::Save(QWidget* widget, const QString& name) {
  widget->show();
  QApplication::processEvents();
  const QString path = m_strFolder + QLatin1Char('/') + name + QStringLiteral(".png");
  // Only a written PNG counts; a failed one is reported on stderr and the run goes on to the next
  // picture.
  if (!widget->grab().save(path)) {
    std::fprintf(stderr, "could not write %s\n", qPrintable(path));
    return;
  }
  ++m_nCount;
}

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s OUTDIR [AREA...]\n", argv[0]);
    return 2;
  }
  QApplication application(argc, argv);
  QDir().mkpath(QString::fromLocal8Bit(argv[1]));
  // Declared outside the block because the writer that counts is gone when the total is printed.
  int taken = 0;
  {
    uitest::WritableScratch scratch;
    uitest::EmulatedDrive drive(0, uitest::GetSampleDisc().cue.string());
    ShotWriter out(QString::fromLocal8Bit(argv[1]));
    int count = 0;
    const ShotArea* areas = ShotAreas(&count);
    for (int i = 0; i < count; ++i) {
      // With argc at 2 no area is named and all are taken; otherwise an area needs an argument
      // equal to its name.
      bool wanted = argc == 2;
      for (int arg = 2; arg < argc; ++arg) wanted |= std::strcmp(argv[arg], areas[i].name) == 0;
      if (wanted) areas[i].take(out);
    }
    taken = out.Count();
    // Runs while the application, the emulated drive and the scratch object still exist.
    UiObjects::Destroy();
  }
  std::printf("%d pictures in %s\n", taken, argv[1]);
  return taken > 0 ? 0 : 1;
}
