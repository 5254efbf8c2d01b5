#include <iterator>

#include "screenshots/Screenshots.h"

namespace {

const ShotArea kAreas[] = {
    {"foundation", &ShotsFoundation},
    {"main-window", &ShotsMainWindow},
    {"browser", &ShotsBrowser},
    {"save", &ShotsSave},
    {"preview", &ShotsPreview},
};

}  // namespace

const ShotArea* ShotAreas(int* count) {
  *count = static_cast<int>(std::size(kAreas));
  return kAreas;
}
