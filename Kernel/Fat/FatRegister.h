// Makes the FAT reader for the file-system factory's row of type 2.
#pragma once

class IFileSystem;

// A new KFatFileSystem, or null when it cannot be made.
IFileSystem* CreateFatFileSystem();
