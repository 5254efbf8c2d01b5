// The recovery wizard driven as a user drives it, over the sample disc in an emulated
// drive and a drive without a disc: the page flow as a table of click scripts (pages
// shown, Back shown or hidden, the result, the choices read after it, the Deep Scan
// flags in the registry), the checks each page makes before moving on, and the effects
// of opening the wizard that stay when it is cancelled.
#include <QRadioButton>
#include <QTreeWidget>
#include <QtTest>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "Kernel/Base/Utilities.h"
#include "Kernel/DeviceManager/DeviceManager.h"
#include "Kernel/FileSystem/IFileSystem.h"
#include "Kernel/RawScan/KRawScanMgr.h"
#include "support/UiTestSupport.h"
#include "ui/App/UiObjects.h"
#include "ui/Context/RecoveryContext.h"
#include "ui/Controls/CoolButton.h"
#include "ui/Strings/ProgramStrings.h"
#include "ui/Strings/StringIds.h"
#include "ui/Wizard/RawFileTypeTree.h"
#include "ui/Wizard/RecoveryWizardDlg.h"

namespace fs = std::filesystem;

// One step of a script: a click, and the page expected after it (-1: wizard ended).
struct Step {
  // One of the words Perform knows; another word fails the test.
  const char* action;
  // Pages count from 0: Welcome, Load Scan Result, Select Device, Recovery Method, Deep Scan
  // Setting.
  int page;
};
// Lets Qt's meta-type system carry QVector<Step> as a test data column, for addColumn and QFETCH.
// The macro has to stand at global scope, before its first use.
Q_DECLARE_METATYPE(Step)

namespace {

// Saved results as the Load page sees them: headers by file name, loads answered from
// a table; every load asked for is recorded.
class ScriptedResults : public IScanResultService {
 public:
  // Installs itself as the service and keeps the one it replaced, which the destructor puts back.
  // Create it before the wizard, so that it is destroyed after it and the wizard never outlives
  // the service it asks.
  ScriptedResults() : m_pPrevious(SetScanResultService(this)) {}
  ~ScriptedResults() override { SetScanResultService(m_pPrevious); }

  // Registers the header and the load answer under the file name, and also writes a real file,
  // since the page finds its candidates in the resume folder. The file stays when this object
  // goes; a later instance that did not add it answers 0 for its header.
  void Add(const std::string& file, const std::string& name, ScanSavedTime time, int loads) {
    m_Headers[file] = {name, time};
    m_Loads[file] = loads;
    std::ofstream(fs::path(CRecoveryContext::GetResumeFolder()) / file) << "x";
  }
  // Looks up by file name alone, whatever folder the path names. Returning 0 for an unknown file
  // is what makes the page leave it out.
  int ReadScanResultHeader(ScanResultEntry* entry) override {
    const auto it = m_Headers.find(fs::path(entry->path).filename().string());
    if (it == m_Headers.end()) return 0;
    entry->deviceName = it->second.first;
    entry->savedAt = it->second.second;
    entry->deviceType = 4;
    entry->volumeType = 256;
    return 1;
  }
  int LoadScanResult(const std::string& path) override {
    // Recorded before the answer is looked up, so failed loads are seen by the tests as well.
    m_Loaded.push_back(fs::path(path).filename().string());
    // A file never added gets a new entry of 0 here, which is the answer for a failed load.
    return m_Loads[fs::path(path).filename().string()];
  }
  const std::vector<std::string>& Loaded() const { return m_Loaded; }

 private:
  IScanResultService* m_pPrevious;
  std::map<std::string, std::pair<std::string, ScanSavedTime>> m_Headers;
  std::map<std::string, int> m_Loads;
  std::vector<std::string> m_Loaded;
};

ScanSavedTime At(u16 year, u16 month, u16 day, u16 hour, u16 minute, u16 second) {
  ScanSavedTime time;
  time.year = year;
  time.month = month;
  time.day = day;
  time.hour = hour;
  time.minute = minute;
  time.second = second;
  return time;
}

// With the program's plug-in, the types no named category lists.
const std::set<std::string> kOtherExtensions = {"htm", "xml", "txt", "hlp", "chm", "swf"};

// What the registry should hold after a script: the flags as the type tree sets them when built,
// or all zero as left by Next with Deep Scan off.
enum class Flags { Defaults, None };

// Worked out from the extensions and not from the current flags, so it can be compared with the
// registry at any point of a test.
std::vector<int> DefaultFlags() {
  KRawScanMgr registry;
  std::vector<int> flags;
  for (int i = 0; i < registry.GetTypeCount(); ++i) {
    RawFileTypeInfo info;
    registry.GetTypeInfo(i, &info);
    flags.push_back(kOtherExtensions.count(info.extension) ? 0 : 1);
  }
  return flags;
}

// With 1, the "Other files" types are selected too. That differs from the defaults, so a later
// match with DefaultFlags shows that opening the wizard wrote the flags.
void SelectAll(int selected) {
  KRawScanMgr registry;
  for (int i = 0; i < registry.GetTypeCount(); ++i) registry.SetTypeSelected(i, selected);
}

// A radio button takes clicks on its box and its text only.
void ClickRadio(QRadioButton* button) {
  QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
  // On failure this returns to the caller, which continues with the old choice.
  QVERIFY(button->isChecked());
}

void ClickRow(QTreeWidget* list, int row) {
  QTreeWidgetItem* item = list->topLevelItem(row);
  // Stops before the null item of a missing row would be used.
  QVERIFY(item);
  const QRect rect = list->visualItemRect(item);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
}

// Runs the queued Next and Back commands.
void Settle() {
  // Next and Back take effect through the event queue, so a page index read straight after the
  // click would still be the old one. Several rounds also run commands queued while an earlier
  // round was handled.
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

// Performs action on the open wizard.
void Perform(CRecoveryWizardDlg& wizard, const QString& action) {
  // "next", "back" and "cancel" press the frame's buttons. The other words just change a choice on
  // the current page, so a script needs a "next" after them, and the page they click on must be
  // the one shown.
  if (action == "next") {
    QTest::mouseClick(wizard.NextButton(), Qt::LeftButton);
  } else if (action == "back") {
    QTest::mouseClick(wizard.BackButton(), Qt::LeftButton);
  } else if (action == "cancel") {
    QTest::mouseClick(wizard.CancelButton(), Qt::LeftButton);
  } else if (action == "load") {
    ClickRadio(wizard.Welcome().LoadResultButton());
  } else if (action == "full") {
    ClickRadio(wizard.RecoveryMethod().FullScanButton());
  } else if (action == "deep") {
    ClickRadio(wizard.DeepScanSetting().UseButton());
  } else if (action == "disc") {
    // Row 0 is drive 0, the one holding the sample disc.
    ClickRow(wizard.SelectDevicePage().DeviceList(), 0);
  } else if (action == "result") {
    // Row 0 is the newest result, since the list is sorted by save time.
    ClickRow(wizard.LoadScanResult().ResultList(), 0);
  } else {
    // QFAIL returns from here, so the events below are not processed for an unknown word.
    QFAIL(qPrintable("unknown action " + action));
  }
  Settle();
}

}  // namespace

// The scratch folder and the two drives serve the whole class. Tests that add result files or
// change the drives therefore affect the ones after them, and several tidy up at their end for
// that reason.
class RecoveryWizardTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    m_pScratch = std::make_unique<uitest::WritableScratch>();
    // Drive 0 holds the sample disc and drive 1 is empty. Row numbers, drive letters and the
    // "disc" action in the tests depend on this arrangement.
    m_pDisc = std::make_unique<uitest::EmulatedDrive>(0, uitest::GetSampleDisc().cue.string());
    m_pEmpty = std::make_unique<uitest::EmulatedDrive>(1, "");
    // Writing a file does not create its folder, and ScriptedResults::Add writes straight into
    // this one.
    fs::create_directories(CRecoveryContext::GetResumeFolder());
  }

  void cleanupTestCase() {
    // Taken down in the reverse order of initTestCase, with the wizard's shared objects released
    // while the scratch folder still exists.
    m_pEmpty.reset();
    m_pDisc.reset();
    UiObjects::Destroy();
    m_pScratch.reset();
  }

  void init() {
    // Enumerated before each test, because an earlier one may have added or removed drives.
    // Selecting -1 then clears the choice, so a device number read afterwards comes from the test
    // itself.
    GetRecoveryContext().EnumerateDevices(nullptr);
    GetRecoveryContext().SelectDevice(-1);
    SelectAll(1);
  }

  void pageFlow_data() {
    QTest::addColumn<QVector<Step>>("steps");
    QTest::addColumn<int>("result");  // -1 still open
    // Follows the radio button on Welcome, even when the wizard is cancelled.
    QTest::addColumn<int>("newScan");
    // Becomes 1 just where Next leaves the Recovery Method page with Quick Scan chosen; a cancel
    // on that page still expects 0.
    QTest::addColumn<int>("quickScan");
    QTest::addColumn<int>("flags");
    // The device selected in the context, or -1 if the script never got that far.
    QTest::addColumn<int>("device");
    // File name of the last load asked for, empty if there was none.
    QTest::addColumn<QString>("loaded");

    const int accepted = QDialog::Accepted;
    const int rejected = QDialog::Rejected;
    const int defaults = static_cast<int>(Flags::Defaults);
    const int none = static_cast<int>(Flags::None);
    // The script clicks no radio button, so New Scan and Quick Scan have to be the choices made in
    // advance.
    QTest::newRow("new scan, Quick Scan")
        << QVector<Step>{{"next", 2}, {"disc", 2}, {"next", 3}, {"next", -1}} << accepted << 1 << 1 << defaults << 0
        << "";
    // Next on the Deep Scan page with Deep Scan off is the step that clears the type flags.
    QTest::newRow("new scan, Full Scan without Deep Scan")
        << QVector<Step>{{"next", 2}, {"disc", 2}, {"next", 3}, {"full", 3}, {"next", 4}, {"next", -1}} << accepted
        << 1 << 0 << none << 0 << "";
    QTest::newRow("new scan, Full Scan with Deep Scan")
        << QVector<Step>{{"next", 2}, {"disc", 2}, {"next", 3}, {"full", 3}, {"next", 4}, {"deep", 4}, {"next", -1}}
        << accepted << 1 << 0 << defaults << 0 << "";
    // "full" is not clicked again after Back, yet Next leads to page 4 once more, so the choice
    // was kept. The wizard stays open at the end, hence -1 for the result.
    QTest::newRow("Back from the Deep Scan page keeps Full Scan")
        << QVector<Step>{{"next", 2}, {"disc", 2}, {"next", 3}, {"full", 3}, {"next", 4}, {"back", 3}, {"next", 4}}
        << -1 << 1 << 0 << defaults << 0 << "";
    // The device stays -1 because the scripted load selects none; it just returns its number.
    QTest::newRow("load a saved result")
        << QVector<Step>{{"load", 0}, {"next", 1}, {"result", 1}, {"next", -1}} << accepted << 0 << 0 << defaults
        << -1 << "newer.RRS";
    // From page 2 Back goes to 0 and not to 1, since the Load page was not on the way there.
    QTest::newRow("Back from Select Device passes over Load")
        << QVector<Step>{{"next", 2}, {"back", 0}} << -1 << 1 << 0 << defaults << -1 << "";
    QTest::newRow("Back from Load") << QVector<Step>{{"load", 0}, {"next", 1}, {"back", 0}} << -1 << 0 << 0
                                    << defaults << -1 << "";
    QTest::newRow("Cancel on Welcome") << QVector<Step>{{"cancel", -1}} << rejected << 1 << 0 << defaults << -1
                                       << "";
    QTest::newRow("Cancel on Load") << QVector<Step>{{"load", 0}, {"next", 1}, {"cancel", -1}} << rejected << 0 << 0
                                    << defaults << -1 << "";
    // The row is clicked, but the context's device stays -1: the choice is taken over by Next.
    QTest::newRow("Cancel on Select Device")
        << QVector<Step>{{"next", 2}, {"disc", 2}, {"cancel", -1}} << rejected << 1 << 0 << defaults << -1 << "";
    // Here Next has already left Select Device, and the cancel does not undo that choice, so
    // device 0 remains.
    QTest::newRow("Cancel on Recovery Method")
        << QVector<Step>{{"next", 2}, {"disc", 2}, {"next", 3}, {"cancel", -1}} << rejected << 1 << 0 << defaults
        << 0 << "";
    // Deep Scan is off as in the row that ends with cleared flags, but Cancel does not clear them.
    QTest::newRow("Cancel on Deep Scan Setting with Deep Scan off")
        << QVector<Step>{{"next", 2}, {"disc", 2}, {"next", 3}, {"full", 3}, {"next", 4}, {"cancel", -1}}
        << rejected << 1 << 0 << defaults << 0 << "";
  }

  void pageFlow() {
    QFETCH(QVector<Step>, steps);
    QFETCH(int, result);
    QFETCH(int, newScan);
    QFETCH(int, quickScan);
    QFETCH(int, flags);
    QFETCH(int, device);
    QFETCH(QString, loaded);

    // Declared before the wizard so that it stays installed for the wizard's whole life.
    ScriptedResults results;
    results.Add("older.rrs", "(D:) Sample", At(2024, 5, 6, 7, 8, 9), 1);
    results.Add("newer.RRS", "(D:) Sample", At(2025, 1, 2, 3, 4, 5), 1);
    uitest::MessageRecorder boxes;
    // A reader of an earlier scan: opening the wizard deletes it.
    GetRecoveryContext().GetFileSystemFactory().CreateFileSystem(8);
    // Makes sure there is a reader to delete; without it the count of 0 after opening would prove
    // nothing.
    QCOMPARE(GetRecoveryContext().GetFileSystemFactory().GetCount(), 1);

    CRecoveryWizardDlg wizard;
    wizard.show();
    QVERIFY(QTest::qWaitForWindowExposed(&wizard));
    QCOMPARE(wizard.GetActiveIndex(), 0);
    QVERIFY(!wizard.BackButton()->isVisibleTo(&wizard));
    QCOMPARE(GetRecoveryContext().GetFileSystemFactory().GetCount(), 0);
    // init had selected all types, so this match shows that opening the wizard applied the
    // defaults, before any click.
    QCOMPARE(uitest::SelectedRawTypeFlags(), DefaultFlags());

    for (const Step& step : steps) {
      Perform(wizard, QString::fromLatin1(step.action));
      // An ended wizard is hidden but not destroyed, so its result and choices can still be read
      // after the loop.
      if (step.page < 0) {
        QVERIFY2(!wizard.isVisible(), step.action);
      } else {
        QVERIFY2(wizard.isVisible(), step.action);
        QCOMPARE(wizard.GetActiveIndex(), step.page);
        QVERIFY(wizard.NextButton()->isEnabled());
        // Back is hidden on Welcome and shown on the other pages. isVisibleTo judges the button
        // relative to the wizard.
        QCOMPARE(wizard.BackButton()->isVisibleTo(&wizard), step.page > 0);
        // Exactly one page is shown.
        int shown = 0;
        for (int i = 0; i < wizard.GetPageCount(); ++i) shown += wizard.GetPage(i)->isVisibleTo(&wizard) ? 1 : 0;
        QCOMPARE(shown, 1);
      }
    }
    // A script that leaves the wizard open expects -1 and has no result to compare.
    if (result >= 0) QCOMPARE(wizard.result(), result);
    QCOMPARE(wizard.IsNewScan(), newScan != 0);
    QCOMPARE(wizard.IsQuickScan(), quickScan != 0);
    QCOMPARE(uitest::SelectedRawTypeFlags(), flags == static_cast<int>(Flags::None) ? std::vector<int>(DefaultFlags().size(), 0)
                                                                     : DefaultFlags());
    QCOMPARE(GetRecoveryContext().GetSelectedDevice(), device);
    QCOMPARE(results.Loaded().empty() ? QString() : QString::fromStdString(results.Loaded().back()), loaded);
    // None of these scripts, cancelled ones included, may bring up a message.
    QVERIFY(boxes.Boxes().empty());
  }

  // The modal road as the main window takes it: exec() returns Accepted after the Quick
  // Scan page's Next, with the choices readable.
  void execEndsWithTheChoices() {
    uitest::MessageRecorder boxes;
    CRecoveryWizardDlg wizard;
    int result = -1;
    // exec() blocks, so the clicks are queued beforehand and run inside its event loop. The script
    // has to end the wizard, or exec() would not return.
    QTimer::singleShot(0, &wizard, [&] {
      Perform(wizard, "next");
      Perform(wizard, "disc");
      Perform(wizard, "next");
      Perform(wizard, "next");
    });
    result = wizard.exec();
    QCOMPARE(result, int(QDialog::Accepted));
    QVERIFY(wizard.IsNewScan());
    QVERIFY(wizard.IsQuickScan());
    QCOMPARE(GetRecoveryContext().GetSelectedDevice(), 0);
  }

  void loadPageListsNewestFirstAndLeavesOutUnreadableHeaders() {
    ScriptedResults results;
    // By file name the order would be Oldest, Newest, Middle; by date it is Newest, Middle,
    // Oldest. Sorting by name, forwards or backwards, would therefore fail. The endings also
    // differ in case, and all three files must be listed.
    results.Add("a-first-by-name.rrs", "(D:) Oldest", At(2008, 1, 6, 9, 5, 3), 1);
    results.Add("m.RRS", "(E:) Newest", At(2026, 12, 17, 8, 0, 0), 1);
    results.Add("z-last-by-name.Rrs", "(D:) Middle", At(2024, 2, 29, 23, 59, 59), 1);
    // Written without Add, so the service answers 0 for its header and the page must pass over it.
    std::ofstream(fs::path(CRecoveryContext::GetResumeFolder()) / "garbage.rrs") << "not a result";
    std::ofstream(fs::path(CRecoveryContext::GetResumeFolder()) / "notes.txt") << "x";
    uitest::MessageRecorder boxes;
    CRecoveryWizardDlg wizard;
    wizard.show();
    Perform(wizard, "load");
    Perform(wizard, "next");
    QTreeWidget* list = wizard.LoadScanResult().ResultList();
    QVERIFY(list->topLevelItemCount() >= 3);
    QStringList names, dates;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
      names << list->topLevelItem(i)->text(0);
      dates << list->topLevelItem(i)->text(1);
    }
    // The files of the flow table are there too; only the three here are named so.
    QCOMPARE(names.indexOf("(E:) Newest") < names.indexOf("(D:) Middle"), true);
    QCOMPARE(names.indexOf("(D:) Middle") < names.indexOf("(D:) Oldest"), true);
    // Date and time parts are shown without leading zeros: the time 09:05:03 reads "9:5:3".
    QCOMPARE(dates[names.indexOf("(D:) Oldest")], QStringLiteral("2008-1-6 9:5:3"));
    QCOMPARE(dates[names.indexOf("(E:) Newest")], QStringLiteral("2026-12-17 8:0:0"));
    QCOMPARE(list->headerItem()->text(0), QStringLiteral("Device"));
    QCOMPARE(list->headerItem()->text(1), QStringLiteral("Date"));
    // A file listed in spite of an unreadable header would have shown up as a row without a name.
    QVERIFY(!names.contains(QString()));
    QAbstractItemModelTester tester(list->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);

    // Leaving the page empties it; coming back reads the folder again.
    Perform(wizard, "back");
    QCOMPARE(list->topLevelItemCount(), 0);
    QVERIFY(wizard.LoadScanResult().Entries().empty());
    // The folder is shared with the other tests, so the files made here are removed.
    for (const char* file : {"a-first-by-name.rrs", "m.RRS", "z-last-by-name.Rrs", "garbage.rrs", "notes.txt"}) {
      fs::remove(fs::path(CRecoveryContext::GetResumeFolder()) / file);
    }
  }

  void loadPageAsksForARowAndStaysWhenTheLoadFails() {
    ScriptedResults results;
    // The last argument, 0, makes the load fail although the header reads well and the row is
    // listed.
    results.Add("broken.rrs", "(D:) Sample", At(2025, 3, 4, 5, 6, 7), 0);
    uitest::MessageRecorder boxes;
    CRecoveryWizardDlg wizard;
    wizard.show();
    Perform(wizard, "load");
    Perform(wizard, "next");
    // Makes sure no row is chosen, so Next has to ask for one.
    wizard.LoadScanResult().ResultList()->clearSelection();
    Perform(wizard, "next");
    QCOMPARE(wizard.GetActiveIndex(), 1);
    QCOMPARE(boxes.Boxes().size(), size_t{1});
    QCOMPARE(boxes.Boxes()[0].text, UiString(kIdsSelectResult));
    // The type also carries other bits than the icon, so the mask picks out the icon part before
    // comparing.
    QCOMPARE(boxes.Boxes()[0].type & mb::kIconMask, mb::kIconInformation);
    QCOMPARE(boxes.Boxes()[0].caption, ApplicationName());

    QTreeWidget* list = wizard.LoadScanResult().ResultList();
    int row = -1;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
      // Entries are in the same order as the rows, so the index found here is also the row to
      // click.
      if (wizard.LoadScanResult().Entries()[i].path.ends_with("broken.rrs")) row = i;
    }
    QVERIFY(row >= 0);
    ClickRow(list, row);
    Perform(wizard, "next");
    QVERIFY(wizard.isVisible());
    QCOMPARE(wizard.GetActiveIndex(), 1);
    // Exactly one load: the earlier Next without a row must not have asked for any.
    QCOMPARE(results.Loaded(), std::vector<std::string>{"broken.rrs"});
    QCOMPARE(boxes.Boxes().back().text, UiString(kIdsResumeFailed));
    QCOMPARE(boxes.Boxes().back().type & mb::kIconMask, mb::kIconError);
    // Still usable: back to Welcome and on to a new scan.
    Perform(wizard, "back");
    // Welcome still has the load choice from before, and Next would lead to page 1 again.
    ClickRadio(wizard.Welcome().NewScanButton());
    Perform(wizard, "next");
    QCOMPARE(wizard.GetActiveIndex(), 2);
    fs::remove(fs::path(CRecoveryContext::GetResumeFolder()) / "broken.rrs");
  }

  void selectDeviceListsDrivesAndChecksTheChoice() {
    uitest::MessageRecorder boxes;
    CRecoveryWizardDlg wizard;
    wizard.show();
    Perform(wizard, "next");
    QCOMPARE(wizard.GetActiveIndex(), 2);
    QTreeWidget* list = wizard.SelectDevicePage().DeviceList();
    // The drive without a disc is listed as well; it is refused later, at Next.
    QCOMPARE(list->topLevelItemCount(), 2);
    QCOMPARE(list->headerItem()->text(0), QStringLiteral("Device"));
    QCOMPARE(list->headerItem()->text(1), QStringLiteral("Capacity"));
    QCOMPARE(list->headerItem()->text(2), QStringLiteral("Drive Letter"));
    KDeviceManager& devices = GetRecoveryContext().GetDeviceManager();
    std::string capacity;
    // Capacity is the sector count times 2048 bytes: 1000 sectors would be formatted from 2048000.
    // The expected text comes from the same FormatSize, so the test fixes the number of bytes and
    // not the wording.
    FormatSize(static_cast<i64>(devices.GetDeviceRecord(0)->sectorCount * 2048), &capacity);
    QCOMPARE(list->topLevelItem(0)->text(1), QString::fromStdString(capacity));
    QCOMPARE(list->topLevelItem(0)->text(2), QStringLiteral("D:"));
    QCOMPARE(list->topLevelItem(1)->text(1), QStringLiteral("(No Disc)"));
    QCOMPARE(list->topLevelItem(1)->text(2), QStringLiteral("E:"));
    QVERIFY(!list->topLevelItem(0)->text(0).isEmpty());
    QAbstractItemModelTester tester(list->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);

    // No row has been clicked yet, so Next stays on the page and asks for a device.
    Perform(wizard, "next");
    QCOMPARE(wizard.GetActiveIndex(), 2);
    QCOMPARE(boxes.Boxes().back().text, UiString(kIdsSelectDevice));
    ClickRow(list, 1);
    Perform(wizard, "next");
    QCOMPARE(wizard.GetActiveIndex(), 2);
    QCOMPARE(boxes.Boxes().back().text, UiString(kIdsNoDiscPresent));
    QCOMPARE(boxes.Boxes().back().type & mb::kIconMask, mb::kIconInformation);
    // The refused drive was not taken over; the -1 set by init still stands.
    QCOMPARE(GetRecoveryContext().GetSelectedDevice(), -1);

    // Refresh finds a drive that appeared meanwhile.
    {
      // This drive exists just within the block, so everything that needs it has to happen before
      // the closing brace.
      uitest::EmulatedDrive third(2, uitest::GetSampleDisc().iso.string());
      QTest::mouseClick(wizard.SelectDevicePage().RefreshButton(), Qt::LeftButton);
      // Read without Settle: Refresh fills the list during the click itself, unlike the queued
      // Next and Back.
      QCOMPARE(list->topLevelItemCount(), 3);
      // Column 0 keeps the device number under Qt::UserRole, and that number is what Next hands to
      // the context.
      QCOMPARE(list->topLevelItem(2)->data(0, Qt::UserRole).toInt(), 2);
      ClickRow(list, 2);
      Perform(wizard, "next");
      QCOMPARE(wizard.GetActiveIndex(), 3);
      QCOMPARE(GetRecoveryContext().GetSelectedDevice(), 2);
    }
    // The two refusals above, and nothing from the refresh or the accepted choice.
    QCOMPARE(boxes.Boxes().size(), size_t{2});
  }

  void selectDeviceWithoutDrivesSaysSo() {
    // Taking both drives away leaves nothing to list; they are put back at the end.
    m_pEmpty.reset();
    m_pDisc.reset();
    uitest::MessageRecorder boxes;
    {
      CRecoveryWizardDlg wizard;
      wizard.show();
      Perform(wizard, "next");
      QCOMPARE(wizard.GetActiveIndex(), 2);
      QCOMPARE(wizard.SelectDevicePage().DeviceList()->topLevelItemCount(), 0);
      // The message comes from entering the page, before any button on it is pressed.
      QCOMPARE(boxes.Boxes().size(), size_t{1});
      QCOMPARE(boxes.Boxes()[0].text, UiString(kIdsNoDevice));
      QCOMPARE(boxes.Boxes()[0].type & mb::kIconMask, mb::kIconError);
      Perform(wizard, "next");
      // Next with an empty list asks for a choice, just as with an unselected row, while Refresh
      // repeats the message that there is no device.
      QCOMPARE(boxes.Boxes().back().text, UiString(kIdsSelectDevice));
      QTest::mouseClick(wizard.SelectDevicePage().RefreshButton(), Qt::LeftButton);
      QCOMPARE(boxes.Boxes().back().text, UiString(kIdsNoDevice));
    }
    // initTestCase runs once, so the drives are restored here for the tests that follow, under the
    // same numbers.
    m_pDisc = std::make_unique<uitest::EmulatedDrive>(0, uitest::GetSampleDisc().cue.string());
    m_pEmpty = std::make_unique<uitest::EmulatedDrive>(1, "");
  }

  // Switching Deep Scan off again disables the tree but keeps its checks and the
  // registry's flags; only Next clears the flags.
  void deepScanOffKeepsChecksUntilNext() {
    uitest::MessageRecorder boxes;
    CRecoveryWizardDlg wizard;
    wizard.show();
    // Leads to page 4 by way of Full Scan; Quick Scan would have ended the wizard at the last
    // Next.
    for (const char* action : {"next", "disc", "next", "full", "next"}) Perform(wizard, action);
    CRecoveryWizardPage_DeepScanSetting& page = wizard.DeepScanSetting();
    CRawFileTypeTreeCtrl* tree = page.TypeTree();
    QVERIFY(!tree->isEnabled());
    QVERIFY(page.DoNotUseButton()->isChecked());
    Perform(wizard, "deep");
    QVERIFY(tree->isEnabled());
    QTreeWidgetItem* other = tree->FindCategory("Other files");
    QVERIFY(other);
    // "Other files" is off by default, so toggling it gives flags that differ from the defaults. A
    // reset to defaults can then be told apart from flags that were kept.
    tree->ToggleItemCheck(other);
    const std::vector<int> chosen = uitest::SelectedRawTypeFlags();
    // Guards the later comparison, which would pass even after a reset if nothing had changed
    // here.
    QVERIFY(chosen != DefaultFlags());
    ClickRadio(page.DoNotUseButton());
    QVERIFY(!tree->isEnabled());
    QCOMPARE(tree->GetItemState(other), 2);
    QCOMPARE(uitest::SelectedRawTypeFlags(), chosen);
    Perform(wizard, "next");
    QVERIFY(!wizard.isVisible());
    // The same flags that survived switching Deep Scan off are all 0 once Next is pressed.
    QCOMPARE(uitest::SelectedRawTypeFlags(), std::vector<int>(chosen.size(), 0));
  }

  // Esc inside a page does nothing; Esc on the frame's buttons cancels. Enter does nothing.
  void escapeAndEnter() {
    uitest::MessageRecorder boxes;
    CRecoveryWizardDlg wizard;
    wizard.show();
    // Keyboard focus takes effect in an active window, so the test waits for that before calling
    // setFocus.
    QVERIFY(QTest::qWaitForWindowActive(&wizard));
    wizard.Welcome().NewScanButton()->setFocus();
    QTest::keyClick(wizard.Welcome().NewScanButton(), Qt::Key_Escape);
    QTest::keyClick(wizard.Welcome().NewScanButton(), Qt::Key_Return);
    Settle();
    QVERIFY(wizard.isVisible());
    QCOMPARE(wizard.GetActiveIndex(), 0);
    wizard.NextButton()->setFocus();
    QTest::keyClick(wizard.NextButton(), Qt::Key_Return);
    // Next works through the event queue, so the events must run before the unchanged page means
    // anything.
    Settle();
    QVERIFY(wizard.isVisible());
    QCOMPARE(wizard.GetActiveIndex(), 0);
    QTest::keyClick(wizard.NextButton(), Qt::Key_Escape);
    // No Settle comes before this check: Esc on the frame's button closes the wizard while the key
    // is handled.
    QVERIFY(!wizard.isVisible());
    QCOMPARE(wizard.result(), int(QDialog::Rejected));
  }

  // The pages fill the frame above the buttons, ending 10 pixels above Next.
  void pagesFollowTheFrameSize() {
    uitest::MessageRecorder boxes;
    CRecoveryWizardDlg wizard;
    wizard.show();
    wizard.resize(720, 520);
    // The window system may apply the new size later, so the width is polled instead of read once.
    QTRY_COMPARE(wizard.width(), 720);
    // Hidden pages are checked too, since each must already fit when it is shown.
    for (int i = 0; i < wizard.GetPageCount(); ++i) {
      const QRect page = wizard.GetPage(i)->geometry();
      QCOMPARE(page.topLeft(), QPoint(0, 0));
      QCOMPARE(page.width(), 720);
      // QRect::bottom() is the last row inside, top plus height minus 1. A page 450 high ends at
      // 449, the next row is 450, and the top of Next must be 460.
      QCOMPARE(page.bottom() + 1, wizard.NextButton()->geometry().top() - 10);
    }
    QCOMPARE(wizard.Welcome().GetTitle(), QStringLiteral("Orvane - Wizard"));
    QCOMPARE(wizard.SelectDevicePage().GetTitle(), QStringLiteral("Select the device you want to recover:"));
    QVERIFY(wizard.Welcome().GetTitleFont().bold());
  }

 private:
  std::unique_ptr<uitest::WritableScratch> m_pScratch;
  // Held by pointer so that a test can remove a drive and create it again while the program runs.
  std::unique_ptr<uitest::EmulatedDrive> m_pDisc;
  std::unique_ptr<uitest::EmulatedDrive> m_pEmpty;
};

QTEST_MAIN(RecoveryWizardTest)
#include "RecoveryWizardTest.moc"
