// The Deep Scan's type tree when no plug-in is found: no types, so no category is shown.
// A program of its own, since the registry loads its plug-ins once per process.
#include <QtTest>

#include "Kernel/RawScan/KRawScanMgr.h"
#include "support/TestSupport.h"
#include "ui/App/UiObjects.h"
#include "ui/Wizard/RawFileTypeTree.h"

class RawFileTypeTreeWithoutPluginsTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { KRawScanMgr::SetPluginFolder(m_Empty.path().string()); }

  void cleanupTestCase() {
    UiObjects::Destroy();
    KRawScanMgr::SetPluginFolder("");
  }

  void noTypesNoItems() {
    CRawFileTypeTreeCtrl tree;
    QCOMPARE(KRawScanMgr().GetTypeCount(), 0);
    QCOMPARE(tree.topLevelItemCount(), 0);
    QVERIFY(tree.currentItem() == nullptr);
    // Nothing to toggle: neither a foreign item nor none does anything.
    QTreeWidgetItem stranger;
    tree.ToggleItemCheck(&stranger);
    tree.ToggleItemCheck(nullptr);
    QTest::keyClick(&tree, Qt::Key_Space);
    QCOMPARE(tree.topLevelItemCount(), 0);
  }

 private:
  testsupport::ScratchDir m_Empty;
};

QTEST_MAIN(RawFileTypeTreeWithoutPluginsTest)
#include "RawFileTypeTreeWithoutPluginsTest.moc"
