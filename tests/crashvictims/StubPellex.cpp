// Stands in for the report tool: copies the page from its working folder into the
// folder named by ORVANE_STUB_PELLEX_OUT, with a note of where it ran and its arguments,
// and checks that the page exists while it runs.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

int main(int argc, char**) {
  namespace fs = std::filesystem;
  const char* out = std::getenv("ORVANE_STUB_PELLEX_OUT");
  if (!out) return 2;
  std::error_code error;
  fs::copy_file("pellex.htm", fs::path(out) / "pellex.htm", fs::copy_options::overwrite_existing, error);
  std::ofstream note(fs::path(out) / "tool-run.txt");
  note << "cwd=" << fs::current_path().string() << "\n";
  note << "arguments=" << argc - 1 << "\n";
  note << "copied=" << (error ? "no" : "yes") << "\n";
  return 0;
}
