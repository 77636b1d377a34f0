#include "allocation_counter.h"

#include <cstddef>
#include <cstdlib>
#include <new>

namespace tallyvane::test_support {
namespace {

bool counting = false;
long allocations = 0;

}  // namespace

AllocationCounter::AllocationCounter() {
  allocations = 0;
  counting = true;
}

AllocationCounter::~AllocationCounter() { counting = false; }

long AllocationCounter::count() const { return allocations; }

}  // namespace tallyvane::test_support

// Every other form of operator new and delete in the standard library ends
// in these four.
void* operator new(std::size_t size) {
  if (tallyvane::test_support::counting) ++tallyvane::test_support::allocations;
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  std::abort();
}
// g++ cannot see that the operator new above is what hands these pointers out.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
