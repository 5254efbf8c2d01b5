// The one line a user sees when the image an ORVANE_CDROMn variable names cannot be
// read as it stands: the drive stays in the list (without a medium when the image cannot
// be opened, with a disc of which every read fails when its mapfiles leave no sector
// readable), and standard error says which image and why, once per drive and image
// however often the drive is opened.
#pragma once

#include <string>
#include <vector>

namespace platform::emulated {

// Writes "emulated drive N: cannot use the image IMAGE: DETAIL" to standard error the
// first time it is called for this drive number and image; later calls write nothing.
// Returns true when it wrote the line.
bool ReportUnusableImageOnce(int number, const std::string& image, const std::string& detail);

// The same for an image whose mapfiles leave no sector readable: "emulated drive N:
// every read of the image IMAGE fails: the mapfile FILE.map marks no sector of FILE
// readable", one such clause for each image file (files: the plain image, or the cue
// sheet's .bin files), joined by "; ".
bool ReportNothingReadableOnce(int number, const std::string& image, const std::vector<std::string>& files);

}  // namespace platform::emulated
