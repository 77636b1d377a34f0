// Counts the heap allocations made through operator new while an
// AllocationCounter lives, for tests that show a loop allocates nothing.
// The counting operator new replaces the global one for the whole unit test
// program (allocation_counter.cpp); outside a counter it only allocates.
#ifndef TALLYVANE_TESTS_SUPPORT_ALLOCATION_COUNTER_H_
#define TALLYVANE_TESTS_SUPPORT_ALLOCATION_COUNTER_H_

namespace tallyvane::test_support {

class AllocationCounter {
 public:
  AllocationCounter();  // starts counting from 0
  ~AllocationCounter();
  AllocationCounter(const AllocationCounter&) = delete;
  AllocationCounter& operator=(const AllocationCounter&) = delete;

  // The allocations since construction.
  long count() const;
};

}  // namespace tallyvane::test_support

#endif  // TALLYVANE_TESTS_SUPPORT_ALLOCATION_COUNTER_H_
