// ORVANE_CDROMn names image (empty: a drive without a disc) while the object lives; the
// engine's device list is emptied when it goes, so that no device outlives its drive.
#pragma once

#include <cstdlib>
#include <string>

#include "Kernel/DeviceManager/DeviceList.h"
#include "Kernel/Engine/EngineObjects.h"

namespace testsupport {

class EmulatedDrive {
 public:
  EmulatedDrive(int number, const std::string& image) : m_strVariable("ORVANE_CDROM" + std::to_string(number)) {
    setenv(m_strVariable.c_str(), image.c_str(), 1);
  }
  ~EmulatedDrive() {
    EngineObjects::DeviceList().Clear();
    unsetenv(m_strVariable.c_str());
  }
  EmulatedDrive(const EmulatedDrive&) = delete;
  EmulatedDrive& operator=(const EmulatedDrive&) = delete;

 private:
  std::string m_strVariable;
};

}  // namespace testsupport
