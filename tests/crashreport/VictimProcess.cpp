/*
 * Starts a victim program in a child process, waits for it within a time limit and turns its wait
 * status and standard error into a VictimRun. The other functions read what is left behind:
 * ReadText loads a whole file, FrameLines cuts the stack lines out of a report page, and
 * LineOfMarker finds a source line to compare them with. Failures are reported through default or
 * empty results rather than exceptions of their own.
 */
#include "crashreport/VictimProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

namespace crashtest {

namespace fs = std::filesystem;

VictimRun RunVictim(const fs::path& program, const std::vector<std::string>& arguments,
                    const std::map<std::string, std::string>& environment, int timeLimitSeconds) {
  VictimRun run;
  // This must be a writable array, because mkstemp replaces the X characters in place. Unlinking
  // the name at once leaves the file alive through its descriptor only. A file also cannot fill up
  // and block the victim as a pipe could while the parent is only polling.
  char errorPattern[] = "/tmp/crash-victim-stderr-XXXXXX";
  const int errorFd = ::mkstemp(errorPattern);
  if (errorFd < 0) return run;
  ::unlink(errorPattern);

  std::vector<std::string> argumentTexts{program.string()};
  argumentTexts.insert(argumentTexts.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // The pointers refer into argumentTexts, so they are taken only after the last insertion; growth
  // of that vector would move the strings.
  for (std::string& text : argumentTexts) argv.push_back(text.data());
  argv.push_back(nullptr);

  const pid_t child = ::fork();
  if (child == 0) {
    // The changes happen in the child, after the fork, so the test's own environment stays as it
    // was.
    for (const auto& [name, value] : environment) {
      if (value.empty()) {
        ::unsetenv(name.c_str());
      } else {
        ::setenv(name.c_str(), value.c_str(), 1);
      }
    }
    const int nullFd = ::open("/dev/null", O_RDWR);
    ::dup2(nullFd, STDIN_FILENO);
    ::dup2(nullFd, STDOUT_FILENO);
    ::dup2(errorFd, STDERR_FILENO);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  if (child < 0) {
    ::close(errorFd);
    return run;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeLimitSeconds);
  int status = 0;
  for (;;) {
    // With WNOHANG, waitpid returns 0 while the child still runs, so the loop polls about every 20
    // ms until the deadline.
    if (::waitpid(child, &status, WNOHANG) == child) {
      run.ended = true;
      break;
    }
    // After SIGKILL the blocking waitpid reaps the child, so no zombie remains. ended stays false,
    // and the exit fields keep their defaults.
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(child, SIGKILL);
      ::waitpid(child, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (run.ended) {
    run.exited = WIFEXITED(status);
    run.exitStatus = run.exited ? WEXITSTATUS(status) : -1;
    run.endSignal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  }
  ::lseek(errorFd, 0, SEEK_SET);
  // The child wrote through a duplicate of this descriptor and so moved the shared file offset;
  // without the rewind above, reading would start at the end of its output.
  char buffer[4096];
  ssize_t got = 0;
  while ((got = ::read(errorFd, buffer, sizeof(buffer))) > 0) run.standardError.append(buffer, static_cast<size_t>(got));
  ::close(errorFd);
  return run;
}

std::string ReadText(const fs::path& path) {
  // A file that cannot be opened reads as an empty string, which makes LineOfMarker return 0.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> FrameLines(const std::string& page) {
  std::vector<std::string> lines;
  const std::string separator = "*********************************\r\n";
  size_t position = page.find(separator);
  if (position == std::string::npos) return lines;
  position += separator.size();
  for (;;) {
    const size_t end = page.find("\r\n", position);
    // A last line without its line ending is left out, and a page without "Modules:" yields the
    // complete lines up to its end.
    if (end == std::string::npos) break;
    std::string line = page.substr(position, end - position);
    if (line == "Modules:") break;
    lines.push_back(line);
    position = end + 2;
  }
  return lines;
}

int LineOfMarker(const fs::path& source, const std::string& marker) {
  std::istringstream in(ReadText(source));
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    if (line.find(marker) != std::string::npos) return number;
  }
  return 0;
}

}  // namespace crashtest
