/*
 * Chooses where a temporary copy goes: a folder that passes the ownership checks, a lock held on
 * it, and an unused name inside. A caller takes the lock before asking for a name, because
 * FreeCopyPath only looks and reserves nothing.
 */
#include "ui/Context/TempCopy.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/WritableFolder.h"

namespace tempcopy {

bool IsPrivateFolder(const std::string& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return false;
  // Mask 0022 tests the group and other write bits: 0755 passes, 0775 does not.
  return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 0022) == 0;
}

std::string PrivateTempFolder() {
  const std::string base = platform::GetWritableProgramFolder();
  if (base.empty()) return {};
  const std::string folder = base + "/temp";
  // An existing entry is no error yet; IsPrivateFolder then decides whether it is acceptable.
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return {};
  return IsPrivateFolder(folder) ? folder : std::string();
}

CopyLock::CopyLock(const std::string& folder) {
  // The folder itself carries the lock, so nothing is left in it afterwards.
  m_nFile = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (m_nFile < 0) return;
  // Waits until the lock is free, and starts again when a signal interrupts.
  while (::flock(m_nFile, LOCK_EX) != 0) {
    if (errno != EINTR) {
      ::close(m_nFile);
      m_nFile = -1;
      return;
    }
  }
}

CopyLock::~CopyLock() {
  if (m_nFile >= 0) {
    ::flock(m_nFile, LOCK_UN);
    ::close(m_nFile);
  }
}

std::string FreeCopyPath(const std::string& folder, unsigned number) {
  for (unsigned attempt = 0; attempt < 100000; ++attempt) {
    const std::string path = folder + "/" + std::to_string(number + attempt) + ".dat";
    struct stat info {};
    // lstat also finds dangling links, so their names count as taken.
    if (::lstat(path.c_str(), &info) != 0 && errno == ENOENT) return path;
  }
  return {};
}

}  // namespace tempcopy
