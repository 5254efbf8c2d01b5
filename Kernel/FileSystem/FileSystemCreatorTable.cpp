#include "Kernel/FileSystem/FileSystemCreatorTable.h"

#include <new>

#include "Kernel/Fat/KFatFileSystem.h"
#include "Kernel/FileSystem/FileSystemTypeIds.h"

namespace {

// Each reader is made with new (std::nothrow); until a reader's class is part of the
// engine its row makes nothing, and callers pass the type over.

IFileSystem* CreateFatReader() { return new (std::nothrow) KFatFileSystem; }

IFileSystem* CreateDiscReader() { return nullptr; }

// An ISO reader for ISO9660 (Joliet flag 0).
IFileSystem* CreateIsoReader() { return nullptr; }

// An ISO reader for Joliet (Joliet flag 1).
IFileSystem* CreateJolietReader() { return nullptr; }

IFileSystem* CreateUdfReader() { return nullptr; }

IFileSystem* CreateDeepScanReader() { return nullptr; }

constexpr FileSystemCreator kCreators[] = {
    {kFileSystemFat, CreateFatReader},
    {kFileSystemOpticalDisc, CreateDiscReader},
    {kFileSystemIso9660, CreateIsoReader},
    {kFileSystemJoliet, CreateJolietReader},
    {kFileSystemUdf, CreateUdfReader},
    {kFileSystemDeepScan, CreateDeepScanReader},
};

}  // namespace

std::span<const FileSystemCreator> GetFileSystemCreatorTable() { return kCreators; }
