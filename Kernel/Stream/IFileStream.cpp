/*
 * Holds the name, size and position that a derived stream's Read works from. Seek is the only code
 * that moves the position, so Read advances through it too.
 */
#include "Kernel/Stream/IFileStream.h"

#include <cstring>

#include "Kernel/Base/Trace.h"
#include "platform/TextConversion.h"

IFileStream::IFileStream() { std::memset(m_szNameW, 0, sizeof(m_szNameW)); }

int IFileStream::GetSize(u64* out) {
  if (out) *out = static_cast<u64>(m_s64FileSize);
  return 1;
}

int IFileStream::GetName(std::string* out) {
  if (out) *out = m_strName;
  return 1;
}

int IFileStream::SetName(const std::string& name) {
  m_strName = name;
  std::memset(m_szNameW, 0, sizeof(m_szNameW));
  // The last unit is kept out of the conversion, so the zero written above still ends a name that
  // is cut.
  platform::Utf8ToUtf16(m_strName.c_str(), m_szNameW, kWideNameCapacity - 1);
  return 1;
}

const char* IFileStream::GetNameA() { return m_strName.c_str(); }

const char16_t* IFileStream::GetNameW() { return m_szNameW; }

int IFileStream::Seek(int origin, i64 offset, i64* newPos) {
  i64 base;
  switch (origin) {
    case kSeekFromStart: base = 0; break;
    case kSeekFromCurrent: base = m_s64Position; break;
    case kSeekFromEnd: base = m_s64FileSize; break;
    default: return kStreamError;
  }
  i64 target = 0;
  const bool overflow = __builtin_add_overflow(base, offset, &target);
  if (newPos) *newPos = target;
  // The end itself is a valid target: in a file of 100 bytes, 100 is accepted and 101 refused. A
  // sum that overflowed may have wrapped into the valid range, so it is tested separately.
  if (overflow || target > m_s64FileSize || target < 0) {
    if (newPos) *newPos = m_s64Position;
    TracePrint("s64NewPos>m_s64FileSize||s64NewPos<0");
    return kStreamOutOfRange;
  }
  m_s64Position = target;
  return kStreamSuccess;
}
