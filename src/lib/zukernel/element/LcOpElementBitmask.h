// LcOpElementBitmask: one bit per registered element class (the kernel's
// per-class undo, published-document and file-set switches). The bits are
// sized lazily: every operation first grows the words to the registry's
// current number of slots and takes the new classes' bits from the initial
// value callback. Bits at or above the count are always clear.
#pragma once

#include "container/LcUInt32Vector.h"
#include "state/LcOpPluginEnum.h"

class LcOpElementBitmask
{
public:
    typedef int (*InitCallback)(int classIndex, void *user);

    explicit LcOpElementBitmask(InitCallback callback = nullptr, void *user = nullptr)
        : m_callback(callback), m_user(user)
    {}

    int Get(int index);
    int operator[](int index) { return Get(index); }
    void Set(int index, int value);
    // Without sizing: only after a sized operation, with an index below the count.
    int GetP(int index) const;
    void SetP(int index, int value);
    void SetInitCB(InitCallback callback, void *user);
    void Reset();
    void SetFromFlags(unsigned flags);
    int IsNone();
    int IsAny();
    bool operator==(LcOpElementBitmask &other);
    bool operator!=(LcOpElementBitmask &other) { return !(*this == other); }
    void Negate();
    LcOpElementBitmask operator~();
    LcOpElementBitmask &operator&=(LcOpElementBitmask &other);
    LcOpElementBitmask &operator|=(LcOpElementBitmask &other);

    int GetCount() const { return m_count; }
    int GetNumWords() const { return m_words.Size(); }
    unsigned GetWord(int i) const { return (unsigned)m_words[i]; }

    // Sizes the bits to the registry.
    void Init();

private:
    LcUInt32Vector m_words;
    int m_count = 0;
    InitCallback m_callback;
    void *m_user;
};

LcOpElementBitmask operator&(LcOpElementBitmask &a, LcOpElementBitmask &b);
LcOpElementBitmask operator|(LcOpElementBitmask &a, LcOpElementBitmask &b);
