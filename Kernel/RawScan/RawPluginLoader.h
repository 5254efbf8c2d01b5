// Fills the raw file-type registry from the plug-ins in a folder, and empties it.
#pragma once

#include <string>
#include <vector>

#include "Kernel/RawScan/RawFileTypeInfo.h"

// Loads every "*.api" file of folder in name order and appends one record per
// recogniser that accepts Initiate, with ids from kFirstRawFileTypeId on. A library
// without the factory export, or whose factory is null, is unloaded again; one that gave
// a factory stays loaded for the life of the process. An empty folder (the program's
// own could not be found) loads nothing. Returns 1.
int LoadRawPlugins(const std::string& folder, std::vector<RawFileTypeInfo>* records);

// Releases every record's recogniser in registry order and empties the registry; the
// libraries stay loaded. Returns 1.
int UnloadRawTypes(std::vector<RawFileTypeInfo>* records);
