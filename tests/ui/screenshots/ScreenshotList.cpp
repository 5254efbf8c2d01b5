/*
 * Holds the fixed table that pairs each area's name with its picture function, and hands it out
 * with its length.
 */
#include <iterator>

#include "screenshots/Screenshots.h"

namespace {

const ShotArea kAreas[] = {
    {"foundation", &ShotsFoundation},
    {"main-window", &ShotsMainWindow},
    {"wizard", &ShotsWizard},
    {"browser", &ShotsBrowser},
    {"scanning", &ShotsScanning},
    {"save", &ShotsSave},
    {"preview", &ShotsPreview},
};

}  // namespace

const ShotArea* ShotAreas(int* count) {
  *count = static_cast<int>(std::size(kAreas));
  return kAreas;
}
