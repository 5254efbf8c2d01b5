// The one line a user sees when the image an ORVANE_CDROMn variable names cannot be
// used: the drive stays in the list (without a medium when the image cannot be opened,
// with a disc of which every read fails when its mapfile leaves no sector readable),
// and standard error says which image and why, once per drive and image however often
// the drive is opened.
#pragma once

#include <string>

namespace platform::emulated {

// Writes "emulated drive N: cannot use the image IMAGE: DETAIL" to standard error the
// first time it is called for this drive number and image; later calls write nothing.
// Returns true when it wrote the line.
bool ReportUnusableImageOnce(int number, const std::string& image, const std::string& detail);

}  // namespace platform::emulated
