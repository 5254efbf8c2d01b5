// A file larger than one extent can describe is recorded in several sections: a run
// of consecutive records of one directory with one identifier, every one of them but
// the file's last flagged multi-extent. An associated file shares its identifier with
// the file it goes with, so a record whose associated flag differs from the run's
// belongs to another file.
//
// The directory walks hand each file record here in directory order, and say when
// anything else comes between two of them; a whole run comes out as one entry (its
// size the sum of the sections, its date the last record's), every other record as
// the entry it makes alone.
//
// A run that does not come whole (its records parted by another record or by a
// sector that cannot be read, a section that does not lie on the medium or that
// leaves part of a sector before the next one, the directory ending before the last
// record) comes out record by record, each entry as its record alone gives it:
// nothing that record gives is lost, and no part is shown as the whole file.
#pragma once

#include <functional>
#include <span>
#include <vector>

#include "Kernel/Base/Types.h"
#include "Kernel/Iso/IsoEntry.h"

struct IsoDirectoryRecord;

class KIsoSectionJoiner {
 public:
  using Emit = std::function<void(const IsoEntry&)>;

  explicit KIsoSectionJoiner(Emit emit) : m_Emit(std::move(emit)) {}
  // A run still gathered comes out record by record.
  ~KIsoSectionJoiner() { Finish(); }
  KIsoSectionJoiner(const KIsoSectionJoiner&) = delete;
  KIsoSectionJoiner& operator=(const KIsoSectionJoiner&) = delete;

  // The record of a file and the entry it makes alone; listed says whether that entry
  // is listed on its own (its name and its data are sound).
  void AddFile(const IsoDirectoryRecord& record, const IsoEntry& entry, bool listed);
  // Something other than a file's record came next: a folder's record, a record that
  // does not parse, a sector that cannot be read.
  void Interrupt();
  // The directory ends.
  void Finish();

 private:
  // One record of the run being gathered, as it would be listed alone.
  struct Piece {
    u32 id;
    u32 extent;
    u32 length;
    u64 fileTime;
  };

  // The record belongs to the file of the run being gathered or broken.
  bool SameFile(const IsoDirectoryRecord& record) const;
  bool Continues(const IsoDirectoryRecord& record, bool listed) const;
  void EmitWhole();
  // The gathered records each as its own entry; the rest of the run follows them so.
  void BreakRun();

  Emit m_Emit;
  // The identifier of the run being gathered, or of a broken run whose records still
  // come one by one.
  std::vector<u8> m_Identifier;
  bool m_bAssociated = false;
  bool m_bGathering = false;
  bool m_bBroken = false;
  // The run's first entry (its name and parent), and each record gathered.
  IsoEntry m_First;
  std::vector<Piece> m_Pieces;
};
