/*
 * Checks that names found on a disc are turned into a single path component, first as strings and
 * then by recovering a file to a scratch folder.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "Kernel/FileNode/FileNode.h"
#include "Kernel/FileSystem/SafeFileName.h"
#include "Kernel/support/FakeFileSystem.h"
#include "Kernel/support/LoggingVolume.h"
#include "support/TestSupport.h"

namespace {

TEST(SafeFileName, NamesFromADiscStayOnePathComponent) {
  // Both kinds of slash become underscores. Dots are replaced only when the whole name is "." or
  // "..", which would name a folder; "..." stays.
  const struct {
    const char* name;
    const char* safe;
  } cases[] = {
      {"photo.jpg", "photo.jpg"},
      {".", "_"},
      {"..", "__"},
      {"...", "..."},
      {".hidden", ".hidden"},
      {"../../etc/passwd", ".._.._etc_passwd"},
      {"/abs", "_abs"},
      {"dir\\..\\up", "dir_.._up"},
      {"", "_"},
      {nullptr, "_"},
      {"Résumé.txt", "Résumé.txt"},
  };
  for (const auto& c : cases) {
    // Streaming a null char pointer is undefined, so the null case prints a word instead.
    EXPECT_EQ(MakeSafeFileName(c.name), c.safe) << (c.name ? c.name : "(null)");
  }
  // A slash is added only where the folder is not empty and does not already end in one.
  EXPECT_EQ(BuildDestinationPath("/out", ".."), "/out/__");
  EXPECT_EQ(BuildDestinationPath("/out/", "a/b"), "/out/a_b");
  EXPECT_EQ(BuildDestinationPath("", "x"), "x");
}

TEST(SafeFileName, AFoundFileNamedToEscapeLandsInsideTheDestination) {
  testsupport::ScratchDir dir;
  const auto inside = dir / "dest";
  std::filesystem::create_directory(inside);
  testsupport::LoggingVolume volume(100);
  testsupport::FakeFileSystem reader(0);
  reader.SetVolume(&volume);
  FileNode node{};
  node.name = const_cast<char*>("../escaped");
  node.size = 100;
  node.timeOrStart = 3;
  node.status = kNodeStatusContiguous;

  std::string path = BuildDestinationPath(inside.string(), node.name);
  ASSERT_EQ(reader.RecoverFile(&node, &path), 0);
  EXPECT_FALSE(std::filesystem::exists(dir / "escaped"));
  EXPECT_EQ(testsupport::ReadWholeFile(inside / ".._escaped"), volume.Expected(3, 0, 100));
}

}  // namespace
