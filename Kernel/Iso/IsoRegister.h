// The ISO readers as the file-system factory makes them: type 5 (ISO9660) and type 6
// (Joliet). Each returns a new reader, or null when it cannot be made.
#pragma once

class IFileSystem;

IFileSystem* CreateIso9660FileSystem();
IFileSystem* CreateJolietFileSystem();
