// A handle on the process-wide file-system registry: the only way readers are made.
// The handle holds no data; the last handle to go deletes every registered reader.
#pragma once

class IFileSystem;
class IVolumeIO;

class KFileSystemFactory {
 public:
  KFileSystemFactory();
  KFileSystemFactory(const KFileSystemFactory&);
  KFileSystemFactory& operator=(const KFileSystemFactory&) { return *this; }
  virtual ~KFileSystemFactory();

  // A new reader of type, owned by the registry from now on; null for a type that
  // has no reader or when it cannot be made.
  virtual IFileSystem* CreateFileSystem(int type);
  // The reader that suits the partition type of the volume's device-list record
  // (1 -> 0, 6 -> 1, 11 -> 2, anything else -> 4), when that record's volume is the
  // one given; otherwise null.
  virtual IFileSystem* CreateForDevice(IVolumeIO* volume);
  // The type the reader was made as, or 9 when it is not registered.
  virtual int GetFileSystemType(IFileSystem* reader);
  // Deletes a registered reader: 1, or 0 when it is not registered.
  virtual int DestroyFileSystem(IFileSystem* reader);
  virtual void DestroyAll();
  virtual int GetCount();
  // Null, and 9, for an index out of range.
  virtual IFileSystem* GetAt(int index);
  virtual int GetTypeAt(int index);

  // The reader type for a partition type code.
  static int TypeForPartition(int partitionType);
};
