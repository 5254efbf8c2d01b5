// Setting and clearing environment variables from tests. A Qt test runs beside
// QtTest's watchdog thread, which reads the environment under Qt's lock whenever a test
// function starts: there a change takes the same lock (qputenv), since a bare setenv
// may move the environment while the watchdog walks it. Elsewhere no thread reads it.
#pragma once

#include <cstdlib>
#include <string>

#ifdef QT_CORE_LIB
#include <QByteArray>
#include <QtGlobal>
#endif

namespace testsupport {

inline void SetEnvironment(const std::string& name, const std::string& value) {
#ifdef QT_CORE_LIB
  qputenv(name.c_str(), QByteArray::fromStdString(value));
#else
  ::setenv(name.c_str(), value.c_str(), 1);
#endif
}

inline void UnsetEnvironment(const std::string& name) {
#ifdef QT_CORE_LIB
  qunsetenv(name.c_str());
#else
  ::unsetenv(name.c_str());
#endif
}

}  // namespace testsupport
