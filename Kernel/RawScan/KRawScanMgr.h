// A handle on the raw file-type registry: the process-wide list of the Deep Scan's
// recognisers. The first handle taken loads the plug-ins; when the last one goes, every
// recogniser is released. The program keeps one handle for its whole run and every Deep
// Scan reader one for its life. Everything runs on one thread; nothing is locked.
#pragma once

#include <string>

#include "Kernel/RawScan/RawFileTypeInfo.h"

class KRawScanMgr {
 public:
  KRawScanMgr();
  virtual ~KRawScanMgr();
  KRawScanMgr(const KRawScanMgr&) = delete;
  KRawScanMgr& operator=(const KRawScanMgr&) = delete;

  int GetTypeCount();
  // 1 with a copy of record index; 0 when index is out of range or out is null.
  int GetTypeInfo(int index, RawFileTypeInfo* out);
  // The record itself, without a copy, for the sector pass; null when index is out of
  // range. Valid until the last handle goes.
  const RawFileTypeInfo* PeekTypeInfo(int index);
  // Both do nothing for an index out of range.
  void SetTypeSelected(int index, int selected);
  void SetFoundCount(int index, int count);
  void ResetFoundCounts();

  // The folder the plug-ins are loaded from when the first handle is taken; empty
  // (the default) means the program's own folder. For tests and tools.
  static void SetPluginFolder(const std::string& folder);
  // The folder the next load would use.
  static std::string GetPluginFolder();

 private:
  static int LoadPlugins();
  static int UnloadTypes();
};
