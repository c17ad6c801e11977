#pragma once
// A placeholder for a variable-size heap: it holds nothing and serves nothing.

class LcUHeap
{
public:
    LcUHeap(unsigned initialSize, unsigned maximumSize);
    ~LcUHeap();

    void *Alloc(unsigned size);
    void Dealloc(void *block);
    void Release();
    void *Resize(void *block, unsigned size);
    void *Compact(void *block);
};
