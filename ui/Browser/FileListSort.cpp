/*
 * Reorders row pointers by first copying one sort key per row beside its pointer, sorting those
 * pairs and writing the pointers back in their new order. Names, sizes and times go through
 * SortByKey; types go through SortByTypeRank, which replaces each text by a small number so that
 * locale comparison runs on distinct suffixes alone. CompareItems judges a single pair, and
 * SortRows uses it just for columns outside 0 to 3. SortByKey's key readers dereference each row,
 * so it must not be given null pointers.
 */
#include "ui/Browser/FileListSort.h"

#include <QCollator>
#include <QString>
#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <unordered_map>
#include <utility>

#include "Kernel/FileNode/FileNode.h"
#include "Kernel/FileTree/TreeNode.h"
#include "ui/Browser/FileListText.h"

namespace {

template <typename T>
int Sign(T a, T b) {
  // Compares instead of subtracting, so distant i64 values cannot overflow and unsigned ones
  // cannot wrap: 1 against 2 gives -1.
  return a < b ? -1 : (b < a ? 1 : 0);
}

int RawCompare(const TreeNode* a, const TreeNode* b, int column) {
  const FileNode* x = a->node;
  const FileNode* y = b->node;
  switch (column) {
    case 0: {
      const int r = std::strcmp(x->name ? x->name : "", y->name ? y->name : "");
      return Sign(r, 0);
    }
    case 1:
      return Sign<i64>(x->size, y->size);
    case 2:
      return Sign(QString::localeAwareCompare(GetTypeText(a), GetTypeText(b)), 0);
    case 3:
      return Sign<u64>(x->timeOrStart, y->timeOrStart);
    default:
      return 0;
  }
}

void SortByTypeRank(std::vector<TreeNode*>* rows, bool ascending) {
  // Every distinct type text once, in locale order.
  std::unordered_map<std::string, int> rankOf;
  std::vector<std::pair<int, TreeNode*>> keyed;
  keyed.reserve(rows->size());
  for (TreeNode* row : *rows) {
    const char* suffix = FindTypeSuffix(row);
    auto inserted = rankOf.emplace(suffix ? suffix : std::string(), 0);
    (void)inserted;
  }
  std::vector<std::pair<QString, std::string>> texts;
  texts.reserve(rankOf.size());
  // The upper-cased text decides the order, while the original bytes are kept to find the entry in
  // rankOf again.
  for (const auto& entry : rankOf) texts.emplace_back(QString::fromStdString(entry.first).toUpper(), entry.first);
  QCollator collator;
  std::sort(texts.begin(), texts.end(),
            [&](const auto& left, const auto& right) { return collator.compare(left.first, right.first) < 0; });
  // Suffixes whose upper-cased texts are equal share a rank.
  int rank = -1;
  for (size_t i = 0; i < texts.size(); ++i) {
    // Suffixes jpg, JPG and png give the sorted texts JPG, JPG, PNG and so the ranks 0, 0, 1.
    if (i == 0 || collator.compare(texts[i - 1].first, texts[i].first) != 0) ++rank;
    rankOf[texts[i].second] = rank;
  }
  for (TreeNode* row : *rows) {
    const char* suffix = FindTypeSuffix(row);
    keyed.emplace_back(rankOf[suffix ? suffix : std::string()], row);
  }
  std::sort(keyed.begin(), keyed.end(), [ascending](const auto& left, const auto& right) {
    // A descending sort swaps the operands instead of negating the result, because std::sort needs
    // false for equal elements in both directions.
    return ascending ? left.first < right.first : right.first < left.first;
  });
  for (size_t i = 0; i < keyed.size(); ++i) (*rows)[i] = keyed[i].second;
}

// Sorts by a key read once per row, so that the comparisons touch only the keys and not
// the rows' nodes scattered over the node pools.
template <typename Key, typename Less>
void SortByKey(std::vector<TreeNode*>* rows, Key (*keyOf)(const TreeNode*), Less less, bool ascending) {
  std::vector<std::pair<Key, TreeNode*>> keyed;
  keyed.reserve(rows->size());
  for (TreeNode* row : *rows) keyed.emplace_back(keyOf(row), row);
  std::sort(keyed.begin(), keyed.end(), [&](const auto& left, const auto& right) {
    return ascending ? less(left.first, right.first) : less(right.first, left.first);
  });
  for (size_t i = 0; i < keyed.size(); ++i) (*rows)[i] = keyed[i].second;
}

const char* NameKey(const TreeNode* row) { return row->node && row->node->name ? row->node->name : ""; }
i64 SizeKey(const TreeNode* row) { return row->node ? row->node->size : 0; }
u64 TimeKey(const TreeNode* row) { return row->node ? row->node->timeOrStart : 0; }

}  // namespace

int CompareItems(const TreeNode* a, const TreeNode* b, const ListSortContext& context) {
  // A pair with a missing record counts as equal, in either direction.
  if (!a || !b || !a->node || !b->node) return 0;
  const int r = RawCompare(a, b, context.column);
  return context.direction ? r : -r;
}

void SortRows(std::vector<TreeNode*>* rows, const ListSortContext& context) {
  if (rows->empty()) return;
  // Nonzero means ascending, so -1 sorts like 1.
  const bool ascending = context.direction != 0;
  switch (context.column) {
    case 0:
      SortByKey(rows, &NameKey, [](const char* a, const char* b) { return std::strcmp(a, b) < 0; }, ascending);
      return;
    case 1:
      SortByKey(rows, &SizeKey, std::less<i64>(), ascending);
      return;
    case 2:
      SortByTypeRank(rows, ascending);
      return;
    case 3:
      SortByKey(rows, &TimeKey, std::less<u64>(), ascending);
      return;
    default:
      break;
  }
  // Column values other than 0 to 3 end here; RawCompare gives 0 for them, so no order is
  // promised.
  std::sort(rows->begin(), rows->end(),
            [&context](const TreeNode* a, const TreeNode* b) { return CompareItems(a, b, context) < 0; });
}
