// The readable description of a drive built from its storage device descriptor
// (platform/Device/StorageDescriptor.h): vendor, product and a bus suffix.
#pragma once

#include <string>

#include "Kernel/Base/Types.h"

// reply holds replySize bytes; every offset and the descriptor's own size are
// bounded by it.
std::string DescribeStorageDevice(const u8* reply, u32 replySize);
