#include "ui/resources/Resources.h"

namespace resources {

QSize BitmapSize(int) { return {}; }
QPixmap LoadBitmap(int) { return {}; }
QIcon LoadIcon(int) { return {}; }
QCursor LoadCursor(int) { return QCursor(Qt::ArrowCursor); }
QUrl SoundUrl(int) { return {}; }

}  // namespace resources
