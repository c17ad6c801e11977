// LcOpSelectPathIt: an iterator over one of the sequences of path links a
// selection yields: its stored paths (BeginPathSelected), the first stored
// path of each tail node (BeginTailSelected), every link at or below a
// stored path (BeginPathContained), or the first of those for each tail node
// (BeginTailContained, BeginTail). LcOpSelection makes them; the iterator
// owns the state of its sequence and clones it when it is copied.
//
// A default-made iterator holds no state and is invalid. The selection must
// outlive its iterators and stay unchanged while they walk it.
#pragma once

#include "selection/LcOpSelectItState.h"

class LcOpSelectPathIt
{
public:
    LcOpSelectPathIt() = default;
    LcOpSelectPathIt(const LcOpSelectPathIt &other) { Init(other); }
    LcOpSelectPathIt(LcOpSelectPathIt &&other) noexcept { Swap(other); }
    LcOpSelectPathIt &operator=(const LcOpSelectPathIt &other)
    {
        if (&other != this) {
            Clear();
            Init(other);
        }
        return *this;
    }
    LcOpSelectPathIt &operator=(LcOpSelectPathIt &&other) noexcept
    {
        Swap(other);
        return *this;
    }
    ~LcOpSelectPathIt() { Clear(); }

    // The current path; null at the end or without a state.
    const LcOaPathLink *Current() const { return m_state ? m_state->GetCurrent() : nullptr; }
    const LcOaPathLink &operator*() const { return *Current(); }
    const LcOaPathLink *operator->() const { return Current(); }
    int IsValid() const { return m_state && m_state->GetCurrent() ? 1 : 0; }

    void Next() { m_state->Next(); }
    LcOpSelectPathIt &operator++()
    {
        m_state->Next();
        return *this;
    }
    // A copy taken before the step.
    LcOpSelectPathIt operator++(int)
    {
        LcOpSelectPathIt old(*this);
        m_state->Next();
        return old;
    }
    // Steps past everything the current path contains.
    void NextNotContained() { m_state->NextNotContained(); }
    // Moves to link where the sequence allows it (see the contained walk);
    // 0 when it does not.
    int SetCurrent(const LcOaPathLink *link) { return m_state ? m_state->SetCurrent(link) : 0; }
    // Drops the state: the iterator is invalid afterwards.
    void Invalidate() { Clear(); }

    // The same current path (an iterator at its end equals the end one).
    int Equal(const LcOpSelectPathIt &other) const { return Current() == other.Current() ? 1 : 0; }
    bool operator==(const LcOpSelectPathIt &other) const { return Equal(other) != 0; }
    bool operator!=(const LcOpSelectPathIt &other) const { return Equal(other) == 0; }
    void Swap(LcOpSelectPathIt &other) noexcept
    {
        LcOpSelectItState *state = m_state;
        m_state = other.m_state;
        other.m_state = state;
    }

private:
    friend class LcOpSelection;

    // Takes ownership of state.
    explicit LcOpSelectPathIt(LcOpSelectItState *state) : m_state(state) {}
    void Init(const LcOpSelectPathIt &other) { m_state = other.m_state ? other.m_state->Clone() : nullptr; }
    void Clear()
    {
        delete m_state;
        m_state = nullptr;
    }

    LcOpSelectItState *m_state = nullptr;
};
