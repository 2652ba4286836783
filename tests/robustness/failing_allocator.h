// The allocations the library makes on the calling thread, counted while
// armed, with one of them made to fail: operator new (throwing
// std::bad_alloc, or null from the nothrow forms) and the BSTRs and
// SAFEARRAYs the library has the system's services allocate. What the fake
// transport allocates inside its calls is its own and never counted. Linked
// into one test program only: it replaces the program's operator new.
#pragma once

#include <cstdint>

namespace torture {

// Starts counting from 0; the allocation numbered fail_at fails (-1: none).
void Arm(int64_t fail_at);

// Stops counting; returns how many allocations were counted since Arm.
int64_t Disarm();

}  // namespace torture
