// The private folder of the temporary copies that previews open, and the lock held
// around each copy. The folder is the program's own: made 0700, and refused when it is
// a link, not a folder, or another user's. A copy never replaces or deletes a file the
// program did not make.
#pragma once

#include <string>

namespace tempcopy {

// "<writable folder>/temp", made when missing; empty when it is not a safe folder.
std::string PrivateTempFolder();

// True when path is a real folder (not a link) owned by this user and writable by no
// one else.
bool IsPrivateFolder(const std::string& path);

// Holds an exclusive lock (flock) on folder itself for its lifetime; no lock file is
// made.
class CopyLock {
 public:
  explicit CopyLock(const std::string& folder);
  ~CopyLock();
  CopyLock(const CopyLock&) = delete;
  CopyLock& operator=(const CopyLock&) = delete;
  bool IsHeld() const { return m_nFile >= 0; }

 private:
  int m_nFile = -1;
};

// "<folder>/<number>.dat" for the first number from start whose name is free.
std::string FreeCopyPath(const std::string& folder, unsigned number);

}  // namespace tempcopy
