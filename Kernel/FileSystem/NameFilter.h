// A test the FAT reader may put every name it lists through.
#pragma once

class NameFilter {
 public:
  virtual ~NameFilter() = default;
  // Nonzero keeps the name.
  virtual int Accept(const char* name) = 0;
};
