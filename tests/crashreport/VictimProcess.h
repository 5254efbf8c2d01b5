// Runs a crash victim in a scratch program folder beside the stand-in report tool and
// collects what it left: exit status, standard error, the page the tool copied out.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace crashtest {

struct VictimRun {
  bool ended = false;     // false: killed after the time limit
  bool exited = false;    // ended by exit(), not by a signal
  int exitStatus = -1;
  int endSignal = 0;
  std::string standardError;
};

// Runs program with arguments; the environment is the test's with `environment` set
// over it (an empty value removes the variable). Killed after timeLimitSeconds.
VictimRun RunVictim(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                    const std::map<std::string, std::string>& environment, int timeLimitSeconds);

std::string ReadText(const std::filesystem::path& path);

// The lines of the report text between the 33 asterisks and "Modules:".
std::vector<std::string> FrameLines(const std::string& page);

// The number of the first line of a source file that contains marker; 0 when none.
int LineOfMarker(const std::filesystem::path& source, const std::string& marker);

}  // namespace crashtest
