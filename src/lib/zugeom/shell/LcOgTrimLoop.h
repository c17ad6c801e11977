// LcOgTrimLoop: a closed chain of trim segments of a face, found by the
// loop numbering of the shell conversion, and the patch loop made from it.
#pragma once

class LcOgTrimSegment;
class LcOgPLoop;

class LcOgTrimLoop
{
public:
    explicit LcOgTrimLoop(LcOgTrimSegment *first) : m_first(first) {}

    LcOgTrimSegment *m_first;
    int m_outer = 0;
    LcOgPLoop *m_ploop = nullptr;
    int m_spare = 0;
};
