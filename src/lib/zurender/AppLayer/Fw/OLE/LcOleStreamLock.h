#pragma once
// The lock around the kit's process-wide stream callbacks: reading or
// writing an entity swaps them, so two threads streaming at once would hand
// each other's bytes to the wrong place. Everything of ours that streams
// entities holds this lock for the swap.
#include <mutex>

std::recursive_mutex &LcOleStreamLock();
