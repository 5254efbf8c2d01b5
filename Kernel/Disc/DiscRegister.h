// The disc object as the file-system factory makes it: type 8. Returns a new disc
// object, or null when it cannot be made.
#pragma once

class IFileSystem;

IFileSystem* CreateCdDiscFileSystem();
