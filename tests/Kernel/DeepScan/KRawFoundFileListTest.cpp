/*
 * Checks that the found-file list stores copies of what a recogniser reports through the sink
 * interface, in order, and answers bad indexes and null pointers with 0.
 */
#include <gtest/gtest.h>

#include "Kernel/DeepScan/KRawFoundFileList.h"

namespace {

TEST(KRawFoundFileList, KeepsCopiesInTheOrderAdded) {
  KRawFoundFileList list;
  IRawFoundFileSink* sink = &list;  // as a recogniser sees it
  RawFoundFile first{100, 4096};
  sink->AddFoundFile(&first);
  first.startSector = 999;  // the list holds its own copy
  RawKindedFoundFile kinded{};
  kinded.startSector = 200;
  kinded.size = 0;
  kinded.kind = 3;
  sink->AddFoundFile(&kinded);
  // A null record is ignored, so the count stays 2.
  sink->AddFoundFile(nullptr);

  ASSERT_EQ(list.GetCount(), 2);
  RawFoundFile out{1, 1};
  ASSERT_EQ(list.GetAt(0, &out), 1);
  EXPECT_EQ(out.startSector, 100u);
  EXPECT_EQ(out.size, 4096);
  ASSERT_EQ(list.GetAt(1, &out), 1);
  EXPECT_EQ(out.startSector, 200u);
  EXPECT_EQ(out.size, 0);

  for (int i : {-1, 2, 1000}) {
    // The sentinel 7 shows that a rejected index leaves the caller's record alone.
    out = RawFoundFile{7, 7};
    EXPECT_EQ(list.GetAt(i, &out), 0) << i;
    EXPECT_EQ(out.startSector, 7u) << i;
  }
  EXPECT_EQ(list.GetAt(0, nullptr), 0);

  list.Clear();
  EXPECT_EQ(list.GetCount(), 0);
  EXPECT_EQ(list.GetAt(0, &out), 0);
}

}  // namespace
