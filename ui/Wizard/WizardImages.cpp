/*
 * Loads bitmaps by id and brings them to one square size for the wizard's lists.
 */
#include "ui/Wizard/WizardImages.h"

#include "ui/resources/Resources.h"

std::vector<QPixmap> LoadListImages(std::initializer_list<int> ids, int size) {
  std::vector<QPixmap> images;
  for (int id : ids) {
    QPixmap pixmap = resources::LoadBitmap(id);
    if (!pixmap.isNull() && pixmap.size() != QSize(size, size)) {
      pixmap = pixmap.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    // Null pixmaps are kept too, so positions still match ids.
    images.push_back(pixmap);
  }
  return images;
}
