// The process-wide registry behind KFileSystemFactory: every reader of the process,
// with its type id, in creation order, and the count of factory handles. It owns the
// readers and deletes them when the last handle goes, when asked, and with itself.
// EngineObjects decides when it is made and destroyed (see EngineObjects.h).
#pragma once

#include <span>
#include <vector>

#include "Kernel/FileSystem/FileSystemCreatorTable.h"

class IFileSystem;
struct DeviceRecord;

class KFileSystemRegistry {
 public:
  // The device-list record at an index, or null; supplied by the owner of the
  // device list.
  using DeviceRecordLookup = const DeviceRecord* (*)(int index);

  KFileSystemRegistry();
  ~KFileSystemRegistry();
  KFileSystemRegistry(const KFileSystemRegistry&) = delete;
  KFileSystemRegistry& operator=(const KFileSystemRegistry&) = delete;

  // The process-wide registry, made on first use; DestroyInstance deletes every
  // reader while the registry still stands, then the registry.
  static KFileSystemRegistry& Instance();
  static void DestroyInstance();

  void AddHandle() { ++m_nHandles; }
  // Returns the handles left.
  int ReleaseHandle() { return m_nHandles > 0 ? --m_nHandles : 0; }
  int GetHandleCount() const { return m_nHandles; }

  // Makes a reader from the first row of type and registers it. Null (and nothing
  // registered) for a type without a row or a reader that could not be made.
  IFileSystem* Create(int type);
  // The type of the reader's first entry, or 9.
  int GetType(const IFileSystem* reader) const;
  // Deletes the reader and drops its entry: 1, or 0 when it is not registered.
  int Destroy(IFileSystem* reader);
  // Deletes every reader in registry order and empties the registry.
  void DestroyAll();

  int GetCount() const { return static_cast<int>(m_Entries.size()); }
  IFileSystem* GetAt(int index) const;
  int GetTypeAt(int index) const;

  // The rows Create searches; the engine's own table unless replaced (tests do).
  void SetCreatorTable(std::span<const FileSystemCreator> rows) { m_Creators = rows; }
  std::span<const FileSystemCreator> GetCreatorTable() const { return m_Creators; }

  void SetDeviceRecordLookup(DeviceRecordLookup lookup) { m_pLookup = lookup; }
  DeviceRecordLookup GetDeviceRecordLookup() const { return m_pLookup; }

 private:
  struct Entry {
    int type;
    IFileSystem* reader;
  };

  std::vector<Entry> m_Entries;
  int m_nHandles = 0;
  std::span<const FileSystemCreator> m_Creators;
  DeviceRecordLookup m_pLookup = nullptr;
};
