/*
 * Keeps pending fences in a ring, oldest first: signalled ones leave at the front, new marks join
 * behind.
 */
#include "render/LcOcDrawProgress.h"

void LcOcDrawProgress::PopOldest()
{
    m_fences->Delete(m_marks[m_first].m_fence);
    m_marks[m_first] = {};
    m_first = (m_first + 1) % kMaxMarks;
    --m_count;
}

double LcOcDrawProgress::Mark(double elapsed)
{
    while (m_count > 0 && m_fences->IsSignaled(m_marks[m_first].m_fence)) {
        // Taken before PopOldest blanks the entry.
        m_reached = m_marks[m_first].m_time;
        PopOldest();
    }
    void *fence = m_count < kMaxMarks ? m_fences->Insert() : nullptr;
    if (fence)
        m_marks[(m_first + m_count++) % kMaxMarks] = {fence, elapsed};
    if (m_count == 0)
        return -1.0;
    const double oldest_pending = m_marks[m_first].m_time;
    // Reached 2, pending 6 and elapsed 10 give position 4, so 6 queued.
    const double position = 0.5 * (m_reached + oldest_pending);
    const double queued = elapsed - position;
    return queued > 0.0 ? queued : 0.0;
}

void LcOcDrawProgress::Clear()
{
    while (m_count > 0)
        PopOldest();
    m_first = 0;
    // Otherwise the next frame's estimate would start from this frame's time.
    m_reached = 0.0;
}
