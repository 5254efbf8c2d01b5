// Makes the Deep Scan reader for the file-system factory's row of type 4.
#pragma once

class IFileSystem;

// A new KRawFileSystem, or null when it cannot be made.
IFileSystem* CreateRawFileSystem();
