// The message that ends a save: where the selected files went, which of them could not
// be saved and why, and which were written with zeros where the disc could not be read,
// each list cut at kListedLines lines with the rest counted.
#pragma once

#include <QString>
#include <cstddef>
#include <string>
#include <vector>

#include "Kernel/Base/Types.h"

// Lines of each list the message shows; the rest are counted.
constexpr size_t kListedLines = 40;

struct SaveFailure {
  std::string path;  // where the file was to be written
  int error;         // the engine's result (80: every numbered name was taken)
};

// A file written whole, but with zeros where the drive refused its sectors.
struct SavedWithZeros {
  std::string path;  // where it was written
  u64 bytes;         // how many of its bytes are such zeros
};

struct SaveOutcome {
  std::string folder;
  int selectedCount = 0;
  int savedCount = 0;
  std::vector<SaveFailure> failures;
  std::vector<SavedWithZeros> withZeros;
  // Saving stopped on a full disk; the last failure is the file that did not fit.
  bool diskFull = false;
  // The walk ran to its end (a cancel ends it early).
  bool finished = false;
};

struct SaveEndMessage {
  QString text;  // empty when nothing is to be said
  int type = 0;  // the message box's icon
};

SaveEndMessage MakeSaveEndMessage(const SaveOutcome& outcome);

// The list of failures below its heading, as the message shows it.
QString FailureText(const std::vector<SaveFailure>& failures, const std::string& folder);
