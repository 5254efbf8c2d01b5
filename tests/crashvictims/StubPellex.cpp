// Stands in for the report tool: copies the page from its working folder into the
// folder named by ORVANE_STUB_PELLEX_OUT, with a note of where it ran and its arguments,
// and checks that the page exists while it runs. It waits a little first, so a program
// that deleted the page without waiting for the tool would be caught.
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

int main(int argc, char**) {
  namespace fs = std::filesystem;
  const char* out = std::getenv("ORVANE_STUB_PELLEX_OUT");
  if (!out) return 2;
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  std::error_code error;
  fs::copy_file("pellex.htm", fs::path(out) / "pellex.htm", fs::copy_options::overwrite_existing, error);
  std::ofstream note(fs::path(out) / "tool-run.txt");
  note << "cwd=" << fs::current_path().string() << "\n";
  note << "arguments=" << argc - 1 << "\n";
  note << "copied=" << (error ? "no" : "yes") << "\n";
  return 0;
}
