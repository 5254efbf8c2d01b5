// Finding the file a cue sheet's FILE line names. Sheets made on other systems often
// name the file in another case than it has on the disc ("ISOFS-M1.BIN" beside
// isofs-m1.bin), or with the folders of the machine that wrote them.
#pragma once

#include <filesystem>
#include <string>

namespace platform::emulated {

enum class CueFileLookup {
  kFound,      // path names an existing file
  kMissing,    // nothing matches; path is where the name was looked for
  kAmbiguous,  // two or more files match without regard to case
};

// The file named by name, relative to the sheet's folder (or absolute): the name as
// written when it exists; else its last part (after '/' or '\') in the sheet's
// folder; else the one file of the sheet's folder whose name equals that last part
// without regard to ASCII case.
CueFileLookup FindCueSheetFile(const std::filesystem::path& cueFolder, const std::string& name,
                               std::filesystem::path* path);

}  // namespace platform::emulated
