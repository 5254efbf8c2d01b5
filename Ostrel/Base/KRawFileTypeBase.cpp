/*
 * Answers the descriptive slots from one table row and holds the open-file state that derived
 * recognisers move through OpenFile, AddAccumulated and CloseFile. ReportFile cuts sizes to the
 * current maximum, which ResetState sets back to the row's default.
 */
#include "Base/KRawFileTypeBase.h"

#include <limits>

#include "Base/RawTypeSlots.h"

namespace {

// A recogniser built with an index outside the table still answers sanely.
constexpr RawFileTypeRow kUnknownRow = {"", "", "", kNoDefaultMaximum, RawLimitsRule::Default};

}  // namespace

KRawFileTypeBase::KRawFileTypeBase(RawFileTypeIndex index) : m_pRow(GetRawFileTypeRow(index)) {
  // Keeps m_pRow non-null, which the other methods and the ResetState call below rely on.
  if (!m_pRow) m_pRow = &kUnknownRow;
  ResetState();
}

int64_t KRawFileTypeBase::GetDefaultMaxFileSize() const {
  // The marker is 0, which ReportFile would take as a limit of zero bytes; the largest int64_t
  // lets any size through.
  return m_pRow->defaultMaximum == kNoDefaultMaximum ? std::numeric_limits<int64_t>::max()
                                                     : m_pRow->defaultMaximum;
}

void KRawFileTypeBase::ResetState() {
  m_bInFile = 0;
  m_u64StartSector = 0;
  m_s64Accumulated = 0;
  // Drops a value given to SetMaxFileSize, so a caller's own maximum has to be set after Initiate
  // or BeginScan.
  m_s64MaxFileSize = GetDefaultMaxFileSize();
}

int32_t KRawFileTypeBase::Initiate() noexcept {
  ResetState();
  return 1;
}

void KRawFileTypeBase::GetDescription(char* buffer, int32_t size) noexcept {
  CopyTypeText(m_pRow->description, buffer, size);
}

void KRawFileTypeBase::GetExtension(char* buffer, int32_t size) noexcept {
  CopyTypeText(m_pRow->extension, buffer, size);
}

int32_t KRawFileTypeBase::BeginScan() noexcept { return Initiate(); }

int32_t KRawFileTypeBase::EndScan() noexcept { return Initiate(); }

int64_t KRawFileTypeBase::SetMaxFileSize(int64_t max) noexcept {
  m_s64MaxFileSize = max;
  return max;
}

int32_t KRawFileTypeBase::Reserved7(int32_t) noexcept { return 0; }

// The object must have come from new, and its pointer is dead after this call.
void KRawFileTypeBase::Release() noexcept { delete this; }

int32_t KRawFileTypeBase::Reserved9(int32_t) noexcept { return 0; }

int32_t KRawFileTypeBase::GetSizeLimits(int32_t flags, void* out, int32_t size) noexcept {
  return ApplySizeLimitsRule(m_pRow->limits, flags, out, size);
}

void KRawFileTypeBase::ReportFile(IRawFoundFileSink* sink, uint64_t startSector, int64_t size) const {
  if (!sink) return;
  RawFoundFile file = {startSector, size < m_s64MaxFileSize ? size : m_s64MaxFileSize};
  sink->AddFoundFile(&file);
}

void KRawFileTypeBase::OpenFile(uint64_t startSector) {
  m_bInFile = 1;
  m_u64StartSector = startSector;
  m_s64Accumulated = 0;
}

// The start sector keeps its old value, so it means something only while IsInFile is true.
void KRawFileTypeBase::CloseFile() {
  m_bInFile = 0;
  m_s64Accumulated = 0;
}
