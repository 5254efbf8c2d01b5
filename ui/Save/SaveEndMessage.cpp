/*
 * Builds the closing text and icon of a save from its outcome, with no state of its own. The cases
 * are tried in the order full disk, failures, files with zeros, cancelled, all saved; the first
 * that fits decides the heading and icon. Failures and zeros are listed through one helper that
 * cuts long lists and counts the rest. Zeros are added below the first two cases too, so they are
 * not lost behind a graver message.
 */
#include "ui/Save/SaveEndMessage.h"

#include <algorithm>

#include "Kernel/Base/Utilities.h"
#include "platform/Win32Error.h"
#include "ui/Dialogs/MessageBox.h"
#include "ui/Strings/ProgramStrings.h"
#include "ui/Strings/StringIds.h"

namespace {

QString ReasonText(int error) {
  switch (error) {
    case platform::kErrorFileExists: return UiString(kIdsReasonNameTaken);
    case platform::kErrorDiskFull: return UiString(kIdsReasonDiskFull);
    case platform::kErrorAccessDenied: return UiString(kIdsReasonAccessDenied);
    case platform::kErrorFileNotFound: return UiString(kIdsReasonNoFolder);
    case platform::kErrorIoDevice: return UiString(kIdsReasonIoError);
    // An unlisted code is shown as its number, so it is still reported.
    default: return UiString(kIdsReasonError).arg(error);
  }
}

QString SizeText(u64 bytes) {
  std::string text;
  FormatSize(static_cast<i64>(bytes), &text);
  return QString::fromStdString(text);
}

// One line per item, "path (what)", up to kListedLines, then how many more there are.
template <typename Item, typename What>
QString ListLines(const std::vector<Item>& items, What what) {
  QString text;
  const size_t listed = std::min(items.size(), kListedLines);
  for (size_t i = 0; i < listed; ++i) {
    // Both values go into one arg() call, so a "%2" inside a path is not taken for the second
    // marker.
    text += QStringLiteral("\n%1 (%2)").arg(QString::fromStdString(items[i].path), what(items[i]));
  }
  // With 45 items, 40 lines are followed by one that counts the other 5.
  if (items.size() > listed) text += QStringLiteral("\n") + UiString(kIdsMoreFailures).arg(items.size() - listed);
  return text;
}

QString ZerosLines(const std::vector<SavedWithZeros>& files) {
  return ListLines(files, [](const SavedWithZeros& file) { return UiString(kIdsZerosAmount).arg(SizeText(file.bytes)); });
}

// The files with zeros below a heading that names no folder.
QString ZerosText(const std::vector<SavedWithZeros>& files) {
  return UiString(kIdsFilesWithZeros).arg(files.size()) + ZerosLines(files);
}

// The same after what the message says before, if there are any.
QString ZerosAfter(const std::vector<SavedWithZeros>& files) {
  return files.empty() ? QString() : QStringLiteral("\n\n") + ZerosText(files);
}

}  // namespace

QString FailureText(const std::vector<SaveFailure>& failures, const std::string& folder) {
  return UiString(kIdsFilesNotSaved).arg(failures.size()).arg(QString::fromStdString(folder)) +
         ListLines(failures, [](const SaveFailure& failure) { return ReasonText(failure.error); });
}

SaveEndMessage MakeSaveEndMessage(const SaveOutcome& outcome) {
  const QString folder = QString::fromStdString(outcome.folder);
  const std::vector<SavedWithZeros>& zeros = outcome.withZeros;
  if (outcome.diskFull) {
    // back() is undefined on an empty list, so a full disk without a recorded failure leaves the
    // name blank.
    const QString file = outcome.failures.empty() ? QString() : QString::fromStdString(outcome.failures.back().path);
    QString text = UiString(kIdsDiskFullStopped)
                       .arg(file)
                       .arg(outcome.savedCount)
                       .arg(outcome.selectedCount)
                       .arg(folder);
    // A single failure is the file already named above; only with more is the list added, and it
    // then repeats that one.
    if (outcome.failures.size() > 1) text += QStringLiteral("\n\n") + FailureText(outcome.failures, outcome.folder);
    return {text + ZerosAfter(zeros), mb::kIconError};
  }
  // Tested before finished, so a cancelled save still reports what failed.
  if (!outcome.failures.empty()) {
    return {FailureText(outcome.failures, outcome.folder) + ZerosAfter(zeros), mb::kIconWarning};
  }
  if (!zeros.empty()) {
    // Cancelled, the selected files were not all saved: only those with zeros are named.
    if (!outcome.finished) return {ZerosText(zeros), mb::kIconWarning};
    return {UiString(kIdsSavedWithZeros).arg(folder).arg(zeros.size()) + ZerosLines(zeros), mb::kIconWarning};
  }
  if (!outcome.finished) return {};  // cancelled: the window is already gone, nothing to say
  // This text marks the folder with "%s", which arg() would not fill.
  return {UiString(kIdsSaved).replace(QStringLiteral("%s"), folder), mb::kIconInformation};
}
