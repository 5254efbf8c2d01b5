/*
 * Holds the fixed tables that tie artwork and sound ids to their resource files, and looks entries
 * up in them. The loading functions in Resources.cpp call FindArt or FindSound first and take the
 * file, size, frame count and hot spot from the entry they get back. The tables are compile-time
 * constants, so the returned pointers and spans stay valid for the whole run and nobody has to
 * free them.
 */
#include "ui/resources/ArtCatalog.h"

#include <array>

#include "ui/resources/ArtIds.h"

namespace resources {
namespace {

// One-letter kinds keep each row of the table below on one line. A row gives kind, id, file,
// width, height, frames, hot spot x and y, and role; a row that stops there leaves smallFile null.
// The width covers the whole strip and should divide evenly by the frames, since FrameSize uses
// integer division: 228 over 4 frames gives 57 pixels each. Frames must not be 0, even for a
// single picture.
constexpr ArtKind B = ArtKind::Bitmap;
constexpr ArtKind I = ArtKind::Icon;
constexpr ArtKind C = ArtKind::Cursor;

// Icons are drawn on a 16-pixel grid (48 for the wizard's banner icon, 32 for the
// window icon) and rendered at whatever size a view asks for.
constexpr std::array kArt{
    // Main window
    ArtEntry{B, bitmap::kMainLeftEdge, ":/art/170.svg", 16, 16, 1, 0, 0, "main window, left edge tile"},
    ArtEntry{B, bitmap::kMainRightEdge, ":/art/171.svg", 15, 16, 1, 0, 0, "main window, right edge tile"},
    // Top bar
    ArtEntry{B, bitmap::kTopBarTile, ":/art/129.svg", 11, 120, 1, 0, 0, "top bar, background tile"},
    ArtEntry{B, bitmap::kTopBarLogo, ":/art/131.svg", 322, 120, 1, 0, 0, "top bar, left piece with the logo"},
    ArtEntry{B, bitmap::kTopBarRight, ":/art/133.svg", 25, 120, 1, 0, 0, "top bar, right piece"},
    ArtEntry{B, bitmap::kStartButton, ":/art/186.svg", 228, 83, 4, 0, 0, "top bar, Start button skin"},
    ArtEntry{B, bitmap::kSaveButton, ":/art/191.svg", 228, 83, 4, 0, 0, "top bar, Save button skin"},
    ArtEntry{B, bitmap::kFilterButton, ":/art/187.svg", 228, 83, 4, 0, 0, "top bar, Filter button skin"},
    ArtEntry{B, bitmap::kPreviewButton, ":/art/189.svg", 228, 83, 4, 0, 0, "top bar, Preview button skin"},
    ArtEntry{B, bitmap::kHelpButton, ":/art/188.svg", 228, 83, 4, 0, 0, "top bar, Help button skin"},
    // Status bar
    ArtEntry{B, bitmap::kStatusBarTile, ":/art/130.svg", 43, 32, 1, 0, 0, "status bar, background tile"},
    ArtEntry{B, bitmap::kStatusBarLeft, ":/art/168.svg", 26, 32, 1, 0, 0, "status bar, left piece"},
    ArtEntry{B, bitmap::kStatusBarRight, ":/art/169.svg", 30, 32, 1, 0, 0, "status bar, right piece"},
    // Shared button skins
    ArtEntry{B, bitmap::kDialogButtonSkin, ":/art/137.svg", 112, 28, 4, 0, 0, "dialog button skin"},
    ArtEntry{B, bitmap::kSmallButtonSkin, ":/art/138.svg", 88, 22, 4, 0, 0, "small button skin"},
    // Wizard list images (48 by 48 each)
    ArtEntry{B, bitmap::kResultListImage0, ":/art/139.svg", 48, 48, 1, 0, 0, "scan result list, image 0"},
    ArtEntry{B, bitmap::kResultListImage1, ":/art/142.svg", 48, 48, 1, 0, 0, "scan result list, image 1"},
    ArtEntry{B, bitmap::kSavedResult, ":/art/146.svg", 48, 48, 1, 0, 0, "scan result list, image 2 (a saved result)"},
    ArtEntry{B, bitmap::kDeviceListImage0, ":/art/140.svg", 48, 48, 1, 0, 0, "device list, image 0"},
    ArtEntry{B, bitmap::kDeviceListImage1, ":/art/143.svg", 48, 48, 1, 0, 0, "device list, image 1"},
    ArtEntry{B, bitmap::kOpticalDrive, ":/art/145.svg", 48, 48, 1, 0, 0, "device list, image 2 (an optical drive)"},
    // File views
    ArtEntry{B, bitmap::kCheckStates, ":/art/141.svg", 64, 13, 4, 0, 0, "check states: blank, empty, partly checked, checked"},
    ArtEntry{B, bitmap::kSortArrows, ":/art/144.svg", 30, 15, 2, 0, 0, "sort arrows: down, up"},
    ArtEntry{B, bitmap::kTypeFolderGround, ":/art/162.svg", 16, 16, 1, 0, 0, "white ground for a type folder's icon"},
    // Icons
    ArtEntry{I, icon::kProgram, ":/art/icon-128.svg", 32, 32, 1, 0, 0, "the program's window icon", ":/art/icon-128-16.svg"},
    ArtEntry{I, icon::kWizardBanner, ":/art/icon-149.svg", 48, 48, 1, 0, 0, "wizard banner icon"},
    ArtEntry{I, icon::kDrive, ":/art/icon-145.svg", 16, 16, 1, 0, 0, "folder tree: the drive"},
    ArtEntry{I, icon::kFolder, ":/art/icon-147.svg", 16, 16, 1, 0, 0, "folder tree: a closed folder"},
    ArtEntry{I, icon::kInventedBadge, ":/art/icon-150.svg", 16, 16, 1, 0, 0, "badge: an invented folder or file"},
    ArtEntry{I, icon::kCameraRaw, ":/art/icon-163.svg", 16, 16, 1, 0, 0, "folder tree: camera-raw types"},
    ArtEntry{I, icon::kDeepScan, ":/art/icon-165.svg", 16, 16, 1, 0, 0, "folder tree: the Deep Scan results"},
    ArtEntry{I, icon::kReaderRoot, ":/art/icon-166.svg", 16, 16, 1, 0, 0, "folder tree: a file system's root"},
    ArtEntry{I, icon::kAudioTracks, ":/art/icon-167.svg", 16, 16, 1, 0, 0, "folder tree: the audio tracks"},
    // Cursors
    ArtEntry{C, cursor::kButtonHand, ":/art/cursor-153.svg", 32, 32, 1, 10, 2, "pointing hand over the top bar's buttons"},
};

// The array's length is deduced from its rows, so a new sound needs only a new row.
constexpr std::array kSounds{
    SoundEntry{sound::kButtonHover, ":/sounds/135.wav", "the mouse enters a button"},
    SoundEntry{sound::kButtonClick, ":/sounds/136.wav", "a button is pressed"},
};

}  // namespace

// The span views the table itself and copies nothing.
std::span<const ArtEntry> ArtCatalog() { return kArt; }
std::span<const SoundEntry> SoundCatalog() { return kSounds; }

// Searches from the top and stops at the first match, so a second row with the same kind and id
// would never be found.
const ArtEntry* FindArt(ArtKind kind, int id) {
  for (const ArtEntry& entry : kArt) {
    // Both must match, because ids repeat across kinds: a search for icon 145 passes over the
    // bitmap row with id 145 and ends at the folder tree's drive.
    if (entry.kind == kind && entry.id == id) {
      return &entry;
    }
  }
  // Callers have to test for null; LoadBitmap then returns an empty pixmap, FrameCount 0 and
  // LoadCursor the arrow.
  return nullptr;
}

// Sounds form a single family, so the id alone decides.
const SoundEntry* FindSound(int id) {
  for (const SoundEntry& entry : kSounds) {
    if (entry.id == id) {
      return &entry;
    }
  }
  // For an unknown id SoundUrl turns this null into an empty URL.
  return nullptr;
}

}  // namespace resources
