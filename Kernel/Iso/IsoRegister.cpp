/*
 * Both readers are one class, told apart only by the constructor argument.
 */
#include "Kernel/Iso/IsoRegister.h"

#include <new>

#include "Kernel/Iso/IsoFileSystem.h"

IFileSystem* CreateIso9660FileSystem() { return new (std::nothrow) KIsoFileSystem(0); }

IFileSystem* CreateJolietFileSystem() { return new (std::nothrow) KIsoFileSystem(1); }
