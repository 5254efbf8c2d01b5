// The ids of the program's artwork and sounds, by what each one is. Every window and
// the catalogue (ArtCatalog.cpp) name an id through these. Bitmaps, icons and cursors
// are separate families of ids: bitmap 145 and icon 145 are different pictures.
#pragma once

namespace resources {

namespace bitmap {
// Main window
constexpr int kMainLeftEdge = 170;
constexpr int kMainRightEdge = 171;
// Top bar
constexpr int kTopBarTile = 129;
constexpr int kTopBarLogo = 131;
constexpr int kTopBarRight = 133;
constexpr int kStartButton = 186;
constexpr int kSaveButton = 191;
constexpr int kFilterButton = 187;
constexpr int kPreviewButton = 189;
constexpr int kHelpButton = 188;
// Status bar
constexpr int kStatusBarTile = 130;
constexpr int kStatusBarLeft = 168;
constexpr int kStatusBarRight = 169;
// Shared button skins
constexpr int kDialogButtonSkin = 137;
constexpr int kSmallButtonSkin = 138;
// Wizard list images
constexpr int kResultListImage0 = 139;
constexpr int kResultListImage1 = 142;
constexpr int kSavedResult = 146;
constexpr int kDeviceListImage0 = 140;
constexpr int kDeviceListImage1 = 143;
constexpr int kOpticalDrive = 145;
// File views
constexpr int kCheckStates = 141;  // strip: blank, empty, partly checked, checked
constexpr int kSortArrows = 144;   // strip: down, up
constexpr int kTypeFolderGround = 162;
}  // namespace bitmap

namespace icon {
constexpr int kProgram = 128;
constexpr int kWizardBanner = 149;
constexpr int kDrive = 145;
constexpr int kFolder = 147;
constexpr int kInventedBadge = 150;
constexpr int kCameraRaw = 163;
constexpr int kDeepScan = 165;
constexpr int kReaderRoot = 166;
constexpr int kAudioTracks = 167;
}  // namespace icon

namespace cursor {
constexpr int kButtonHand = 153;
}  // namespace cursor

namespace sound {
constexpr int kButtonHover = 135;
constexpr int kButtonClick = 136;
}  // namespace sound

}  // namespace resources
