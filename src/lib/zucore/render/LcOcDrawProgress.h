#pragma once
// LcOcDrawProgress: how far a renderer that works behind its caller has got
// with what a frame has submitted to it.
//
// A renderer that rasterises on threads of its own (or on a graphics card)
// returns from the drawing calls long before their pixels are done, and the
// time it still needs shows only when the frame waits for it at its end. So
// a budgeted frame places marks while it draws: a mark is a fence, which the
// renderer signals once it has done everything submitted before it, with
// the time into the frame at which it was placed. Fences are signalled in
// order. The renderer is past the newest signalled mark and not yet past the
// oldest pending one; the estimate puts it halfway between the two (at the
// frame's start before any mark has been signalled, when the renderer had
// nothing queued), and the drawing still queued is the time from there to
// now, on the assumption that the renderer takes as long for a
// stretch of work as its submission took.
//
// Placing a fence also makes the renderer start on what was submitted, so
// that it works while the frame goes on instead of after it.
//
// The fences come from a Fences object (the viewer's context makes OpenGL
// sync objects); times are passed in, so that the estimate follows whatever
// clock the caller keeps. Signalled fences are deleted as they are found;
// Clear deletes the pending ones.

class LcOcDrawProgress
{
public:
    class Fences
    {
    public:
        virtual ~Fences() = default;
        // A fence after everything submitted so far; null when none was made.
        virtual void *Insert() = 0;
        // Non-zero once the renderer has passed the fence; never waits.
        virtual int IsSignaled(void *fence) = 0;
        virtual void Delete(void *fence) = 0;
    };

    // Marks pending at once; a mark placed while this many are pending is
    // not made (the estimate then comes from the pending ones).
    static constexpr int kMaxMarks = 16;

    explicit LcOcDrawProgress(Fences *fences) : m_fences(fences) {}
    // The fences belong to the renderer, which may be gone: the owner
    // clears while it can still delete them.
    ~LcOcDrawProgress() = default;
    LcOcDrawProgress(const LcOcDrawProgress &) = delete;
    LcOcDrawProgress &operator=(const LcOcDrawProgress &) = delete;

    // Places a mark at elapsed seconds into the frame (not before the last
    // mark) and returns the seconds of drawing still queued; negative when
    // there is neither a new nor a pending fence to tell.
    double Mark(double elapsed);
    // Deletes the pending fences and forgets the frame's marks: the next
    // mark starts a new frame.
    void Clear();

    int GetPendingMarks() const { return m_count; }
    // The newest signalled mark's time into the frame (0 before any).
    double GetReachedTime() const { return m_reached; }

private:
    struct Entry
    {
        void *m_fence;
        double m_time;
    };
    void PopOldest();

    Fences *m_fences;
    Entry m_marks[kMaxMarks] = {};
    int m_first = 0;
    int m_count = 0;
    double m_reached = 0.0;
};
