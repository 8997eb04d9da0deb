#pragma once

#include "ezo/idx/abstract_list.h"
#include "ezo/idx/lib/list.h"
#include "ezo/idx/lib/range.h"

namespace ezo::idx::lib {

// An ascending list that stays compact while its indices are contiguous: with fewer than two
// stored ints it is the run stored[0], ..., stored[0] + count - 1; otherwise stored holds all
// count indices. An empty list answers like a run that starts at 0.
class AscList : public AbstractList {
 public:
  AscList() = default;

  unsigned char kind() const override { return compact() ? kContiguous : kAscending; }
  Index size() const override { return count; }
  Index first() const override { return start(); }
  Index last() const override;
  Index at(Index i) const override;

  // Appends a run; throws CheckException, leaving the list unchanged, when it starts below max()
  // (code 8) or when its end or the new count would pass INT_MAX (code 6). An empty run changes
  // nothing.
  void add(const Range& range);

  // Public so that the owner of an index set can empty it (count 0, nothing stored).
  Index count = 0;
  List stored;

 private:
  bool compact() const { return stored.values.size() < 2; }
  Index start() const { return stored.values.empty() ? 0 : stored.values.front(); }
};

}  // namespace ezo::idx::lib
