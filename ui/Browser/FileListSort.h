// Sorting the file list's rows by a column: only the row pointers move. The comparison
// carries its context (column and direction) instead of a process-wide "list being
// sorted". Like the C library's quick sort, the order of rows that compare equal is
// not fixed.
#pragma once

#include <vector>

struct TreeNode;

struct ListSortContext {
  int column = -1;    // 0 name, 1 size, 2 type, 3 time; anything else compares equal
  int direction = 1;  // nonzero ascending, 0 descending
};

// -1, 0 or 1, already turned round for a descending sort:
//   0: names byte by byte as unsigned values (case matters: "B" before "a");
//   1: sizes as signed numbers;
//   2: type texts, compared as the user's locale orders text;
//   3: the time fields as unsigned numbers, valid or not.
int CompareItems(const TreeNode* a, const TreeNode* b, const ListSortContext& context);

// Sorts rows by context, in the order CompareItems gives. Each row's key is read once
// (the type column ranks each distinct type text once), so that a large folder costs
// neither texts nor scattered node reads per comparison.
void SortRows(std::vector<TreeNode*>* rows, const ListSortContext& context);
