/*
 * Forwards to the one process-wide registry, so all factory objects see the same readers.
 * Constructors, the copying one included, add a handle, and a reader pointer is good only until
 * the reader is destroyed or the last handle goes.
 */
#include "Kernel/FileSystem/KFileSystemFactory.h"

#include "Kernel/FileSystem/FileSystemTypeIds.h"
#include "Kernel/FileSystem/KFileSystemRegistry.h"
#include "Kernel/Volume/DeviceRecord.h"
#include "Kernel/Volume/VolumeIO.h"

namespace {

KFileSystemRegistry& Registry() { return KFileSystemRegistry::Instance(); }

}  // namespace

KFileSystemFactory::KFileSystemFactory() { Registry().AddHandle(); }

KFileSystemFactory::KFileSystemFactory(const KFileSystemFactory&) { Registry().AddHandle(); }

KFileSystemFactory::~KFileSystemFactory() {
  // Only the readers go; the registry stays, and a later factory object can fill it again.
  if (Registry().ReleaseHandle() == 0) Registry().DestroyAll();
}

IFileSystem* KFileSystemFactory::CreateFileSystem(int type) { return Registry().Create(type); }

// The engine's creator table has no row for types 0 and 1, so with that table CreateForDevice
// gives null for FAT12 and FAT16.
int KFileSystemFactory::TypeForPartition(int partitionType) {
  switch (partitionType) {
    case 1: return 0;   // FAT12
    case 6: return 1;   // FAT16
    case 11: return kFileSystemFat;  // FAT32
    default: return kFileSystemDeepScan;
  }
}

IFileSystem* KFileSystemFactory::CreateForDevice(IVolumeIO* volume) {
  if (!volume) return nullptr;
  const KFileSystemRegistry::DeviceRecordLookup lookup = Registry().GetDeviceRecordLookup();
  if (!lookup) return nullptr;
  const DeviceRecord* record = lookup(volume->GetIndex());
  // Comparing the volume keeps the partition type of another volume's record from choosing the
  // reader.
  if (!record || record->volume != volume) return nullptr;
  return CreateFileSystem(TypeForPartition(record->partitionType));
}

int KFileSystemFactory::GetFileSystemType(IFileSystem* reader) { return Registry().GetType(reader); }

int KFileSystemFactory::DestroyFileSystem(IFileSystem* reader) { return Registry().Destroy(reader); }

void KFileSystemFactory::DestroyAll() { Registry().DestroyAll(); }

int KFileSystemFactory::GetCount() { return Registry().GetCount(); }

IFileSystem* KFileSystemFactory::GetAt(int index) { return Registry().GetAt(index); }

int KFileSystemFactory::GetTypeAt(int index) { return Registry().GetTypeAt(index); }
