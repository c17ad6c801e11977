#pragma once
// LcOmFrameURLStatusCB: the frame's download status callback. The file URL
// layer reports its two channels through it; it passes them to the status
// bar of the application's main window, repainting at once for an update of
// type 0. A report from another thread is queued to the GUI thread, as only
// that thread may touch windows; without a main window it does nothing.

#include <atomic>

#include "fileurl/LcUFileURLStatusCB.h"

class LcOmFrameURLStatusCB : public LcUFileURLStatusCB
{
public:
    void UpdateStatus(LcUFileURL::EUpdateType type, const LcUFileURLStatusData *status) override;

    // Reports that came from another thread and were queued.
    int GetQueuedCount() const { return m_queued.load(); }

private:
    std::atomic<int> m_queued{0};
};
