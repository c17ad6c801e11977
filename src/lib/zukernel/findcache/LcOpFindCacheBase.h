// LcOpFindCacheBase: one level of the find caches, which record which
// categories occur in the loaded model, which properties each category has
// and which values each property takes. Find dialogs and trees list them,
// and a search asks them whether its conditions can match at all before it
// walks the model.
//
// A cache is filled lazily by walking every path of the model depth first,
// possibly in slices (Validate's modes): a cache is invalid (nothing
// gathered, or thrown away), partial (the walk stopped early; what is there
// is true but incomplete) or valid (complete). A partial cache resumes its
// walk where it stopped, and so does an invalid one whose last timed slice
// ended before it found anything. The walk keeps only the current link: path links
// know their parent and next sibling, so stepping needs no stack.
#pragma once

#include "time/LcUTime.h"

class LcOaName;
class LcOaPathLink;
class LcOpFindContext;
class LcOpState;

class LcOpFindCacheBase
{
public:
    enum Valid
    {
        eINVALID = 0,
        ePARTIAL = 1,
        eVALID = 2
    };

    enum ValidateMode
    {
        eVALIDATE_ALL = 1,         // complete the walk, showing progress
        eVALIDATE_ADDED_TIMED = 2, // until something was added and 250 ms passed
        eVALIDATE_FIRST_ADDED = 3, // until the first step that adds something
        eVALIDATE_TIMED = 4        // until 250 ms passed
    };

    // The slice of the timed modes, and the accuracy asked of the timer.
    static constexpr unsigned kSliceMicroseconds = 250000;
    static constexpr unsigned kSliceAccuracyMicroseconds = 10000;

    LcOpFindCacheBase(LcOpState *state, LcOpFindCacheBase *parent, const LcOaName *name);
    LcOpFindCacheBase(const LcOpFindCacheBase &other) = default;
    LcOpFindCacheBase &operator=(const LcOpFindCacheBase &other) = default;
    virtual ~LcOpFindCacheBase();

    LcOpState *GetState() const { return m_state; }
    LcOpFindCacheBase *GetParent() const { return m_parent; }
    const LcOaName *GetName() const { return m_name; }
    int IsValid() const { return m_valid != eINVALID; }
    Valid GetValid() const { return m_valid; }

    // Walks the model by the mode; answers the validity after the call. A
    // cancelled progress (mode 1) stops the walk.
    Valid Validate(int mode);
    // Throws what was gathered away.
    virtual void Invalidate();
    // Keeps what was gathered but makes the next validation walk again.
    virtual void InvalidatePartial();

    // The number of walk steps taken since the walk began.
    double GetNumSteps() const { return m_steps; }

    // The clock that the timed slices of this cache and the caches below it
    // read, read once as a slice starts and once before each step; null
    // restores the system timer. Lets a slice end after an exact number of
    // steps.
    typedef LcUTime (*ClockFn)(void *data);
    void SetClock(ClockFn clock, void *data)
    {
        m_clock = clock;
        m_clock_data = data;
    }

protected:
    virtual void BeginValidate(LcOpFindContext *context);
    // One path: whether it added anything.
    virtual int ValidateStep(LcOpFindContext *context) = 0;
    virtual void EndValidate(LcOpFindContext *context);

    void SetValid(Valid valid) { m_valid = valid; }

private:
    void StartWalk();
    void StepWalk();
    // The installed clock of this cache or the nearest parent with one.
    const LcOpFindCacheBase *ClockOwner() const;

    LcOpState *m_state;
    LcOpFindCacheBase *m_parent;
    const LcOaName *m_name;
    Valid m_valid = eINVALID;
    // The walk: the top it started from (null when no walk is under way)
    // and the current link (null once the walk is complete). A slice that
    // adds nothing still keeps its place, so the next slice goes on from
    // there rather than from the top.
    const LcOaPathLink *m_walk_top = nullptr;
    const LcOaPathLink *m_walk = nullptr;
    double m_total = 0.0;
    double m_steps = 0.0;
    ClockFn m_clock = nullptr;
    void *m_clock_data = nullptr;
};
