#pragma once
// LcUPageOutProgress: the stop test of one page-out. A page-out that has given
// some memory back asks ShouldStop; once the test has answered non-zero it
// keeps answering so until Reset.

class LcUPageOutProgress
{
public:
    LcUPageOutProgress() = default;
    explicit LcUPageOutProgress(int canBlock) : m_can_block(canBlock) {}
    virtual ~LcUPageOutProgress() = default;

    void Reset() { m_stopped = 0; }
    // 1 when already stopped; otherwise asks IShouldStop(check) and keeps its
    // answer. A non-zero check allows the test to measure (which may cost).
    int ShouldStop(int check)
    {
        if (m_stopped)
            return 1;
        m_stopped = IShouldStop(check) ? 1 : 0;
        return m_stopped;
    }
    int IsStopped() const { return m_stopped; }
    // Whether a page-out may wait (for writes to finish, say) while it works.
    int CanBlock() const { return m_can_block; }

protected:
    virtual int IShouldStop(int check) = 0;

private:
    int m_stopped = 0;
    int m_can_block = 0;
};
