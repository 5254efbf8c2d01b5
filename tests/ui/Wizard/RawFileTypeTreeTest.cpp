// The Deep Scan's type tree over the program's plug-in: categories and their types as
// built, the reset of the registry's selected flags, and the check rules (a category
// toggles its types, a type recomputes its category) driven by mouse and keyboard,
// with the registry mirroring every type's check.
#include <QtTest>
#include <set>

#include "Kernel/RawScan/KRawScanMgr.h"
#include "support/UiTestSupport.h"
#include "ui/App/UiObjects.h"
#include "ui/Wizard/RawFileTypeTree.h"

namespace {

// Extensions of the plug-in types expected under "Other files". The same set decides which flags
// start at 0, so a type added to the plug-in outside the named categories must be entered here
// too.
const std::set<std::string> kOtherExtensions = {"htm", "xml", "txt", "hlp", "chm", "swf"};

// Clicks at the centre of the item's state icon, so the toggle takes the tree's own mouse path. A
// failed QVERIFY leaves just this helper; the calling test runs on and fails at its next state
// check.
void ClickState(CRawFileTypeTreeCtrl& tree, QTreeWidgetItem* item) {
  const QRect icon = tree.StateIconRect(item);
  QVERIFY(!icon.isEmpty());
  QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, icon.center());
}

// Every type item's check is the registry's flag; every category's state follows its
// types (2 all, 1 some, 0 none).
void VerifyMirrored(CRawFileTypeTreeCtrl& tree) {
  // Indexed by the registry's type number, which GetItemType returns for a type item.
  const std::vector<int> flags = uitest::SelectedRawTypeFlags();
  for (int c = 0; c < tree.topLevelItemCount(); ++c) {
    QTreeWidgetItem* category = tree.topLevelItem(c);
    int checked = 0;
    for (int i = 0; i < category->childCount(); ++i) {
      QTreeWidgetItem* type = category->child(i);
      const int state = tree.GetItemState(type);
      // A single type is off or on; the partial state 1 belongs to categories.
      QVERIFY(state == 0 || state == 2);
      QCOMPARE(flags[tree.GetItemType(type)], state == 2 ? 1 : 0);
      QCOMPARE(type->checkState(0), state == 2 ? Qt::Checked : Qt::Unchecked);
      checked += state == 2;
    }
    // With 3 types, 2 checked gives 1 and 3 checked gives 2. Zero is tested first, so a category
    // without children would count as unchecked, not as fully checked.
    const int expected = checked == 0 ? 0 : checked == category->childCount() ? 2 : 1;
    QCOMPARE(tree.GetItemState(category), expected);
    // Qt::Unchecked, PartiallyChecked and Checked have the values 0, 1 and 2, the same numbers the
    // tree uses for its states.
    QCOMPARE(int(category->checkState(0)), expected);
  }
}

}  // namespace

// Each test builds its own tree, and building one writes the registry's flags. Those flags outlive
// the tree, so init sets them anew before each test.
class RawFileTypeTreeTest : public QObject {
  Q_OBJECT

 private slots:
  void cleanupTestCase() { UiObjects::Destroy(); }

  void init() {
    KRawScanMgr registry;
    QVERIFY(registry.GetTypeCount() > 0);
    // Leaves the flags as 0, 1, 0, 1 and so on, a pattern unlike the tree's defaults, so a tree
    // that failed to reset them would be noticed.
    for (int i = 0; i < registry.GetTypeCount(); ++i) registry.SetTypeSelected(i, i % 2);
  }

  void buildsTheCategoriesAndResetsTheFlags() {
    CRawFileTypeTreeCtrl tree;
    tree.resize(400, 600);
    tree.show();
    QStringList categories;
    for (int i = 0; i < tree.topLevelItemCount(); ++i) categories << tree.topLevelItem(i)->text(0);
    QCOMPARE(categories, (QStringList{"Audio/Video", "Acrchive", "Document", "E-mail", "Graphics/Picture",
                                      "Other files"}));
    KRawScanMgr registry;
    int types = 0;
    for (int c = 0; c < tree.topLevelItemCount(); ++c) {
      QTreeWidgetItem* category = tree.topLevelItem(c);
      QVERIFY(category->isExpanded());
      QCOMPARE(tree.GetItemType(category), -1);
      // With ItemIsUserCheckable set, Qt's item delegate would flip the box by itself on a click,
      // outside the rules that tie a category to its types.
      QVERIFY(!(category->flags() & Qt::ItemIsUserCheckable));
      for (int i = 0; i < category->childCount(); ++i) {
        QTreeWidgetItem* item = category->child(i);
        RawFileTypeInfo info;
        QVERIFY(registry.GetTypeInfo(tree.GetItemType(item), &info));
        QCOMPARE(item->text(0), QString::fromStdString(info.description + "(*." + info.extension + ")"));
        // Compares two truth values, so it fails both for a listed extension outside "Other files"
        // and for an unlisted one inside it.
        QCOMPARE(category->text(0) == "Other files", kOtherExtensions.count(info.extension) == 1);
        QVERIFY(!(item->flags() & Qt::ItemIsUserCheckable));
        // Types stand in case-insensitive text order within their category; equal texts may follow
        // each other.
        if (i > 0) QVERIFY(category->child(i - 1)->text(0).compare(item->text(0), Qt::CaseInsensitive) <= 0);
        ++types;
      }
    }
    // A type dropped from the tree or listed twice would shift this count.
    QCOMPARE(types, registry.GetTypeCount());
    std::vector<int> expected;
    for (int i = 0; i < registry.GetTypeCount(); ++i) {
      RawFileTypeInfo info;
      registry.GetTypeInfo(i, &info);
      expected.push_back(kOtherExtensions.count(info.extension) ? 0 : 1);
    }
    // The flags were alternating before the tree was built, so a match needs both ones and zeros
    // to have been written.
    QCOMPARE(uitest::SelectedRawTypeFlags(), expected);
    QCOMPARE(tree.GetItemState(tree.FindCategory("Graphics/Picture")), 2);
    QCOMPARE(tree.GetItemState(tree.FindCategory("Other files")), 0);
    QCOMPARE(tree.currentItem(), tree.topLevelItem(0));
    VerifyMirrored(tree);
    // The tester walks the model as it is constructed and reports inconsistencies as failures of
    // this test.
    QAbstractItemModelTester tester(tree.model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
  }

  void aCategoryOfMixedTypes() {
    CRawFileTypeTreeCtrl tree;
    // Tall enough to show many rows at once, because the simulated clicks go to positions in the
    // viewport and need the row to be there.
    tree.resize(400, 1400);
    tree.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tree));
    QTreeWidgetItem* pictures = tree.FindCategory("Graphics/Picture");
    // The steps below use children 0, 1 and 2.
    QVERIFY(pictures && pictures->childCount() >= 3);
    tree.scrollToItem(pictures->child(1));

    // Unchecking one type of a checked category makes it partly checked.
    ClickState(tree, pictures->child(1));
    QCOMPARE(tree.GetItemState(pictures->child(1)), 0);
    QCOMPARE(tree.GetItemState(pictures), 1);
    VerifyMirrored(tree);
    // Checking it again completes the category.
    ClickState(tree, pictures->child(1));
    QCOMPARE(tree.GetItemState(pictures), 2);
    VerifyMirrored(tree);

    // A partly checked category clicked becomes checked with all its types.
    ClickState(tree, pictures->child(0));
    // Children 0 and 2 are now off while child 1 stays on, so the category must read 1 however
    // many types it has.
    ClickState(tree, pictures->child(2));
    QCOMPARE(tree.GetItemState(pictures), 1);
    ClickState(tree, pictures);
    QCOMPARE(tree.GetItemState(pictures), 2);
    for (int i = 0; i < pictures->childCount(); ++i) QCOMPARE(tree.GetItemState(pictures->child(i)), 2);
    VerifyMirrored(tree);

    // A checked category clicked unchecks every type.
    ClickState(tree, pictures);
    QCOMPARE(tree.GetItemState(pictures), 0);
    VerifyMirrored(tree);
    // Unchecking the last checked type leaves the category unchecked.
    ClickState(tree, pictures->child(0));
    // One type of at least three is checked, hence the partial state.
    QCOMPARE(tree.GetItemState(pictures), 1);
    ClickState(tree, pictures->child(0));
    QCOMPARE(tree.GetItemState(pictures), 0);
    VerifyMirrored(tree);

    // A click on the text only selects.
    const QRect text = tree.visualItemRect(pictures->child(0));
    // Five pixels inside the right edge of the row, well away from the state icon at its left.
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, QPoint(text.right() - 5, text.center().y()));
    QCOMPARE(tree.currentItem(), pictures->child(0));
    QCOMPARE(tree.GetItemState(pictures->child(0)), 0);
  }

  void otherFilesAndEverythingOnAndOff() {
    CRawFileTypeTreeCtrl tree;
    tree.resize(400, 1400);
    tree.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tree));
    QTreeWidgetItem* other = tree.FindCategory("Other files");
    tree.scrollToItem(other);
    ClickState(tree, other);
    QCOMPARE(tree.GetItemState(other), 2);
    // "Other files" was the one category off by default, so checking it leaves all flags at 1. The
    // second call just supplies the length.
    QCOMPARE(uitest::SelectedRawTypeFlags(), std::vector<int>(uitest::SelectedRawTypeFlags().size(), 1));
    VerifyMirrored(tree);

    // Each category is fully checked by now, so one click on each takes it from 2 to 0.
    for (int c = 0; c < tree.topLevelItemCount(); ++c) {
      tree.scrollToItem(tree.topLevelItem(c));
      ClickState(tree, tree.topLevelItem(c));
    }
    QCOMPARE(uitest::SelectedRawTypeFlags(), std::vector<int>(uitest::SelectedRawTypeFlags().size(), 0));
    VerifyMirrored(tree);
  }

  void spaceAndDoubleClicks() {
    CRawFileTypeTreeCtrl tree;
    tree.resize(400, 1400);
    tree.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tree));
    QTreeWidgetItem* audio = tree.FindCategory("Audio/Video");
    // Space acts on the current item, so the category is made current first.
    tree.setCurrentItem(audio);
    QTest::keyClick(&tree, Qt::Key_Space);
    QCOMPARE(tree.GetItemState(audio), 0);
    QTest::keyClick(&tree, Qt::Key_Space);
    QCOMPARE(tree.GetItemState(audio), 2);
    VerifyMirrored(tree);

    // A double click on a check box toggles twice.
    QTreeWidgetItem* type = audio->child(0);
    // The type starts at 2, goes to 0 and returns to 2; a single toggle would leave 0.
    QTest::mouseDClick(tree.viewport(), Qt::LeftButton, {}, tree.StateIconRect(type).center());
    QCOMPARE(tree.GetItemState(type), 2);
    QTest::mouseDClick(tree.viewport(), Qt::LeftButton, {}, tree.StateIconRect(audio).center());
    QCOMPARE(tree.GetItemState(audio), 2);
    // Qt by default folds an item with children on a double click; on the check box the category
    // must stay open.
    QVERIFY(audio->isExpanded());
    // On the text it does not toggle.
    const QRect text = tree.visualItemRect(audio);
    QTest::mouseDClick(tree.viewport(), Qt::LeftButton, {}, QPoint(text.right() - 5, text.center().y()));
    QCOMPARE(tree.GetItemState(audio), 2);
    VerifyMirrored(tree);
  }
};

QTEST_MAIN(RawFileTypeTreeTest)
#include "RawFileTypeTreeTest.moc"
