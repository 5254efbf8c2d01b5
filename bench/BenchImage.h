// The disc images the benches scan: what genisoimage makes of a source folder, grown
// to the size asked for by a hole (sparse), so a large medium costs no disc space.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "Kernel/Base/Types.h"

// genisoimage with options over source into image, then grown to megabytes MiB. Without
// the tool, notFound is printed and the image is the hole alone; a file that cannot be
// grown ends the program with perror(what).
inline void MakeBenchImage(const std::filesystem::path& source, const std::string& image, const std::string& options,
                           u64 megabytes, const char* notFound, const char* what) {
  const std::string command =
      "genisoimage -quiet " + options + " -o '" + image + "' '" + source.string() + "' >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0) std::printf("%s\n", notFound);
  const int fd = open(image.c_str(), O_RDWR | O_CREAT, 0644);
  if (fd < 0 || ftruncate(fd, static_cast<off_t>(megabytes << 20)) != 0) {
    std::perror(what);
    std::exit(1);
  }
  close(fd);
}
