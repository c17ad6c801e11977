// Heap sort of a pointer array at positions 1..count with a caller's rank.
#include "ss_state.h"

#include <utility>

LtStatus RlHeapSort(void **a, LtNat32 count, int (*compare)(const void *, const void *))
{
    if (!a || !compare || count < 2)
        return 0;
    // compare(x, y) nonzero means x ranks above y; the heap keeps the
    // highest rank on top.
    for (LtNat32 i = 2; i <= count; ++i)
        for (LtNat32 k = i; k > 1 && !compare(a[k / 2], a[k]); k /= 2)
            std::swap(a[k / 2], a[k]);
    for (LtNat32 n = count; n >= 3; --n) {
        std::swap(a[1], a[n]);
        LtNat32 last = n - 1;
        for (LtNat32 k = 1; 2 * k <= last;) {
            LtNat32 child = 2 * k;
            if (child + 1 <= last && compare(a[child + 1], a[child]))
                ++child;
            if (!compare(a[child], a[k]))
                break;
            std::swap(a[child], a[k]);
            k = child;
        }
    }
    if (!compare(a[2], a[1]))
        std::swap(a[1], a[2]);
    return 0;
}
