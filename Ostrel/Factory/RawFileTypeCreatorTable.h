// The recognisers the factory offers, in factory index order.
#pragma once

#include <span>

#include "IRawFileType.h"

// Allocates one recogniser and runs its constructor; null when memory runs out.
using RawFileTypeCreator = IRawFileType* (*)();

std::span<const RawFileTypeCreator> GetRawFileTypeCreatorTable();
