/*
 * Allocates the FAT reader without throwing, so lack of memory gives null.
 */
#include "Kernel/Fat/FatRegister.h"

#include <new>

#include "Kernel/Fat/KFatFileSystem.h"

IFileSystem* CreateFatFileSystem() { return new (std::nothrow) KFatFileSystem; }
