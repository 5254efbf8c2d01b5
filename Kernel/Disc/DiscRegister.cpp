/*
 * Creates disc objects, giving null when the object's memory cannot be allocated.
 */
#include "Kernel/Disc/DiscRegister.h"

#include <new>

#include "Kernel/Disc/KCdDiscFileSystem.h"

IFileSystem* CreateCdDiscFileSystem() { return new (std::nothrow) KCdDiscFileSystem(); }
