/*
 * Pins the names that FormatRawHitName and FormatRawFolderName build, including those for null,
 * empty and over-long input and for separators in an extension.
 */
#include <gtest/gtest.h>

#include <string>

#include "Kernel/DeepScan/RawNodeNames.h"

namespace {

TEST(RawNodeNames, FoundFilesAreNamedByExtensionAndCount) {
  const struct {
    const char* extension;
    int count;
    const char* name;
  } cases[] = {
      {"gif", 3, "Recoverd_gif_file(3).gif"},
      {"jpg", 1, "Recoverd_jpg_file(1).jpg"},
      {"docx", 12345, "Recoverd_docx_file(12345).docx"},
      {"", 1, "Recoverd__file(1)."},
      {"a/b\\c", 2, "Recoverd_a_b_c_file(2).a_b_c"},
      {nullptr, 1, "Recoverd__file(1)."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatRawHitName(c.extension, c.count), c.name) << c.name;
  }
}

TEST(RawNodeNames, ALongExtensionIsCutWithoutSplittingACharacter) {
  // 239 ASCII bytes then a two-byte character: the cut at 240 bytes falls inside it.
  const std::string extension = std::string(239, 'e') + "\xC3\xA9" + "tail";
  const std::string name = FormatRawHitName(extension.c_str(), 7);
  // Keeping 240 bytes would leave a lone 0xC3, so the whole character is dropped, both in the
  // middle of the name and after the dot.
  EXPECT_EQ(name, "Recoverd_" + std::string(239, 'e') + "_file(7)." + std::string(239, 'e'));
}

TEST(RawNodeNames, FolderNamesKeepTheirCountWithinTheirRoom) {
  EXPECT_EQ(FormatRawFolderName("GIF Files", 0), "GIF Files(0)");
  EXPECT_EQ(FormatRawFolderName("JPEG Camera file", 42), "JPEG Camera file(42)");
  const std::string longest = FormatRawFolderName(std::string(259, 'D').c_str(), 2147483647);
  // The suffix (2147483647) takes 12 of the 260 bytes, so 248 of the 259 letters stay and the
  // count is kept whole.
  EXPECT_EQ(longest, std::string(260 - 12, 'D') + "(2147483647)");
  EXPECT_EQ(longest.size(), static_cast<size_t>(kRawFolderNameRoom));
}

}  // namespace
