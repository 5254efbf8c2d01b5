// A folder of the process's own under the temporary folder, for targets that write
// files (recovered tracks, found files); removed at exit.
#pragma once

#include <filesystem>

namespace fuzzing {

// Made on first use; emptied by ClearScratchFolder.
const std::filesystem::path& ScratchFolder();
void ClearScratchFolder();

}  // namespace fuzzing
