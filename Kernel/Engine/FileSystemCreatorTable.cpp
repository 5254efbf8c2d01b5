#include "Kernel/FileSystem/FileSystemCreatorTable.h"

#include "Kernel/DeepScan/RawFileSystemCreator.h"
#include "Kernel/Disc/DiscRegister.h"
#include "Kernel/Fat/FatRegister.h"
#include "Kernel/FileSystem/FileSystemTypeIds.h"
#include "Kernel/Iso/IsoRegister.h"
#include "Kernel/Udf/UdfRegister.h"

// The table is defined here, at the top of the engine, so that the file-system
// layer that declares it includes no reader.

namespace {

// Each reader is made with new (std::nothrow); until a reader's class is part of the
// engine its row makes nothing, and callers pass the type over.

IFileSystem* CreateFatReader() { return CreateFatFileSystem(); }

IFileSystem* CreateDiscReader() { return CreateCdDiscFileSystem(); }

// An ISO reader for ISO9660 (Joliet flag 0).
IFileSystem* CreateIsoReader() { return CreateIso9660FileSystem(); }

// An ISO reader for Joliet (Joliet flag 1).
IFileSystem* CreateJolietReader() { return CreateJolietFileSystem(); }

IFileSystem* CreateUdfReader() { return CreateUdfFileSystem(); }

IFileSystem* CreateDeepScanReader() { return CreateRawFileSystem(); }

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
