/*
 * Allocates the Deep Scan reader, turning a failed allocation into null.
 */
#include "Kernel/DeepScan/RawFileSystemCreator.h"

#include <new>

#include "Kernel/DeepScan/KRawFileSystem.h"

IFileSystem* CreateRawFileSystem() { return new (std::nothrow) KRawFileSystem(); }
