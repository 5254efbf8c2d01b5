// The table of contents as READ TOC (format 0, block addresses) returns it:
// a 4-byte header (u16 data length, first and last track number) and 8-byte track
// descriptors. Descriptor i describes track index i; the one after the last track is
// normally the lead-out (track number 0xAA).
#pragma once

#include "Kernel/Base/Types.h"
#include "Kernel/Device/MmcCommands.h"

class KTableOfContents {
 public:
  static constexpr int kMaxTracks = 99;
  static constexpr u8 kLeadOutTrackNumber = 0xAA;

  KTableOfContents() { Clear(); }

  void Clear();
  u8* Data() { return m_bytes; }
  static constexpr u32 Size() { return mmc::kTocReplySize; }

  // After a reply has landed in Data(): every byte past what the reply's own data
  // length covers is zeroed, so nothing beyond the reply is ever taken for a descriptor.
  void BoundToReply();

  // Last - first + 1, at most 99 and no more than the descriptors the reply holds; an
  // all-zero table (no reply) reads as one track.
  int TrackCount() const;

  // Descriptor fields; index 0 to 99 (the descriptor after track 99 is the last one).
  bool IsAudio(int index) const;
  u32 StartAddress(int index) const;
  bool IsLeadOut(int index) const;

 private:
  static constexpr u32 kHeaderSize = 4;
  static constexpr u32 kDescriptorSize = 8;
  static constexpr int kMaxDescriptors = 100;

  const u8* Descriptor(int index) const;

  u8 m_bytes[mmc::kTocReplySize];
};
