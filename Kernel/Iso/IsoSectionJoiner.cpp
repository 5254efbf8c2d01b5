#include "Kernel/Iso/IsoSectionJoiner.h"

#include <algorithm>

#include "Kernel/Iso/IsoConstants.h"
#include "Kernel/Iso/IsoRecords.h"

namespace {

bool SameIdentifier(std::span<const u8> identifier, const std::vector<u8>& other) {
  return std::equal(identifier.begin(), identifier.end(), other.begin(), other.end());
}

}  // namespace

bool KIsoSectionJoiner::SameFile(const IsoDirectoryRecord& record) const {
  return record.IsAssociated() == m_bAssociated && SameIdentifier(record.identifier, m_Identifier);
}

bool KIsoSectionJoiner::Continues(const IsoDirectoryRecord& record, bool listed) const {
  // Every section before the last must fill its sectors, or the next would not start
  // where the file's bytes go on.
  return listed && SameFile(record) && m_Pieces.size() < iso::kMaxFileSections &&
         m_Pieces.back().length % iso::kSectorSize == 0;
}

void KIsoSectionJoiner::AddFile(const IsoDirectoryRecord& record, const IsoEntry& entry, bool listed) {
  if (m_bGathering) {
    if (Continues(record, listed)) {
      m_Pieces.push_back({entry.id, entry.extent, entry.dataLength, entry.fileTime});
      if (!record.IsMultiExtent()) EmitWhole();
      return;
    }
    BreakRun();
  }
  if (m_bBroken) {
    if (SameFile(record)) {
      if (listed) m_Emit(entry);
      if (!record.IsMultiExtent()) m_bBroken = false;
      return;
    }
    m_bBroken = false;
  }
  if (!record.IsMultiExtent()) {
    if (listed) m_Emit(entry);
    return;
  }
  m_Identifier.assign(record.identifier.begin(), record.identifier.end());
  m_bAssociated = record.IsAssociated();
  if (!listed) {
    // The first section is lost: the records after it are parts, not the file.
    m_bBroken = true;
    return;
  }
  m_bGathering = true;
  m_First = entry;
  m_Pieces.assign(1, {entry.id, entry.extent, entry.dataLength, entry.fileTime});
}

void KIsoSectionJoiner::Interrupt() {
  if (m_bGathering) BreakRun();
}

void KIsoSectionJoiner::Finish() {
  Interrupt();
  m_bBroken = false;
  m_Identifier.clear();
}

void KIsoSectionJoiner::EmitWhole() {
  IsoEntry whole = m_First;
  whole.sections.reserve(m_Pieces.size());
  for (const Piece& piece : m_Pieces) whole.sections.push_back({piece.extent, piece.length});
  // The date (and whatever else a record says of the file) is the last record's.
  whole.fileTime = m_Pieces.back().fileTime;
  m_bGathering = false;
  m_Pieces.clear();
  m_Emit(whole);
}

void KIsoSectionJoiner::BreakRun() {
  m_bGathering = false;
  m_bBroken = true;
  IsoEntry part = m_First;
  for (const Piece& piece : m_Pieces) {
    part.id = piece.id;
    part.extent = piece.extent;
    part.dataLength = piece.length;
    part.fileTime = piece.fileTime;
    m_Emit(part);
  }
  m_Pieces.clear();
}
