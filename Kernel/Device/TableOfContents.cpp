/*
 * Interprets the table of contents in place, over the raw reply bytes. The caller fills Data(),
 * then calls BoundToReply, and only then asks for tracks; the accessors check the index but not
 * whether the reply reached that descriptor.
 */
#include "Kernel/Device/TableOfContents.h"

#include <algorithm>
#include <cstring>

#include "Kernel/Base/ByteOrder.h"

static_assert(KTableOfContents::Size() == 4 + 100 * 8);

void KTableOfContents::Clear() { std::memset(m_bytes, 0, sizeof m_bytes); }

void KTableOfContents::BoundToReply() {
  u32 covered = std::min<u32>(u32{ReadBe16(m_bytes)} + 2, Size());
  std::memset(m_bytes + covered, 0, Size() - covered);
}

int KTableOfContents::TrackCount() const {
  // Tracks 1 to 3 with a data length of 18 give 3 here, but 20 covered bytes hold (20 - 4) / 8 = 2
  // descriptors, so the result is 2.
  int count = int{m_bytes[3]} - int{m_bytes[2]} + 1;
  count = std::clamp(count, 0, kMaxTracks);
  u32 dataLength = ReadBe16(m_bytes);
  if (dataLength != 0) {
    u32 covered = std::min<u32>(dataLength + 2, Size());
    int held = covered > kHeaderSize ? static_cast<int>((covered - kHeaderSize) / kDescriptorSize) : 0;
    count = std::min(count, held);
  }
  return count;
}

const u8* KTableOfContents::Descriptor(int index) const {
  if (index < 0 || index >= kMaxDescriptors) return nullptr;
  return m_bytes + kHeaderSize + static_cast<u32>(index) * kDescriptorSize;
}

bool KTableOfContents::IsAudio(int index) const {
  const u8* d = Descriptor(index);
  // Bit 2 of the control field marks a data track. An index out of range also gives false, so
  // false alone does not prove a data track.
  return d && (d[1] & 0x04) == 0;
}

u32 KTableOfContents::StartAddress(int index) const {
  const u8* d = Descriptor(index);
  return d ? ReadBe32(d + 4) : 0;
}

bool KTableOfContents::IsLeadOut(int index) const {
  const u8* d = Descriptor(index);
  return d && d[2] == kLeadOutTrackNumber;
}
