#pragma once
// Counts heap allocations of the whole program (operator new is replaced), so that a benchmark can
// show how many its frames make.
namespace bench {
long heapAllocations();
}
