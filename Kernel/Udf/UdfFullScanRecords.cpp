/*
 * Keeps two structures in step: a list of votes in first-seen order and a hash map from each
 * candidate to its list position.
 */
#include "Kernel/Udf/UdfFullScanRecords.h"

#include <new>

bool UdfVoteTally::Vote(u32 candidate) {
  const auto found = m_Positions.find(candidate);
  if (found != m_Positions.end()) {
    ++m_Votes[found->second].votes;
    return true;
  }
  try {
    m_Votes.push_back(UdfPartitionVote{candidate, 1});
  } catch (const std::bad_alloc&) {
    return false;
  }
  try {
    m_Positions.emplace(candidate, m_Votes.size() - 1);
  } catch (const std::bad_alloc&) {
    // Left in the list without a map entry, the candidate would be added a second time by its next
    // vote.
    m_Votes.pop_back();
    return false;
  }
  return true;
}

u32 UdfVoteTally::Winner() const {
  u32 winner = 0;
  u32 most = 0;
  for (const UdfPartitionVote& vote : m_Votes) {
    if (vote.votes > most) {
      most = vote.votes;
      winner = vote.candidate;
    }
  }
  return winner;
}

void UdfVoteTally::Clear() {
  m_Votes.clear();
  m_Positions.clear();
}
