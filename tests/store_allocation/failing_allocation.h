#pragma once

// This program replaces operator new so that a test can make the nth allocation of a call fail
// as if memory ran out: every allocation of the C++ library's containers, in the program and in
// the libraries it loads. It has a program of its own so that no other test loses the sanitizers'
// own operator new.

#include <cstddef>

namespace store_allocation {

// While one lives, the nth allocation of its thread from its making fails once with
// std::bad_alloc (n from 1).
class FailingAllocation {
 public:
  explicit FailingAllocation(long nth);
  ~FailingAllocation();
  FailingAllocation(const FailingAllocation&) = delete;
  FailingAllocation& operator=(const FailingAllocation&) = delete;

  // Whether the failure came: the thread made at least nth allocations.
  bool failed() const;
};

}  // namespace store_allocation
