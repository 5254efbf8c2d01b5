// The UDF reader as the file-system factory makes it: type 7. Returns a new reader,
// or null when it cannot be made.
#pragma once

class IFileSystem;

IFileSystem* CreateUdfFileSystem();
