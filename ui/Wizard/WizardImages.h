// The image lists of the wizard's lists: the program's bitmaps at one square size.
#pragma once

#include <QPixmap>
#include <initializer_list>
#include <vector>

// One pixmap per id, in order, each size x size pixels (null while the bitmap is missing).
std::vector<QPixmap> LoadListImages(std::initializer_list<int> ids, int size);
