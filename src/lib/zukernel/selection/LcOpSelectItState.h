// LcOpSelectItState: where a selection path iterator stands in one of the
// sequences of path links a selection yields (its stored paths, their
// distinct tails, everything they contain). Each sequence is a subclass; the
// iterator (LcOpSelectPathIt) owns one state and clones it when it is
// copied. The state points at the selection it walks, which must outlive it
// and stay unchanged while it is walked.
#pragma once

class LcOaPathLink;
class LcOpSelection;

class LcOpSelectItState
{
public:
    explicit LcOpSelectItState(const LcOpSelection *selection) : m_selection(selection) {}
    virtual ~LcOpSelectItState() = default;

    // One step along the sequence; the current path is null past its end.
    virtual void Next() = 0;
    // The next path of the sequence that the current one does not contain.
    // Here: steps on while the current path contains the new one.
    virtual void NextNotContained();
    // A new state at the same position (the caller owns it).
    virtual LcOpSelectItState *Clone() const = 0;
    // Moves to link; 0 (nothing moved) where the sequence does not allow it.
    virtual int SetCurrent(const LcOaPathLink *) { return 0; }

    const LcOpSelection *GetSelection() const { return m_selection; }
    const LcOaPathLink *GetCurrent() const { return m_current; }

protected:
    LcOpSelectItState(const LcOpSelectItState &other) = default;
    LcOpSelectItState &operator=(const LcOpSelectItState &other) = delete;

    const LcOpSelection *m_selection;
    const LcOaPathLink *m_current = nullptr;
};
