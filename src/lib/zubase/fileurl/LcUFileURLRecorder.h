#pragma once
// LcUFileURLRecorder: observer of the handles that file URLs open and close,
// used by the diagnostic test engine to log the operations it replays later.
// One recorder may be installed process-wide (LcUFileURLManager::SetRecorder);
// calls arrive on the thread that owns the file URL.
class LcUFileURLHandle;

class LcUFileURLRecorder
{
public:
    virtual ~LcUFileURLRecorder() = default;
    // After a handle has opened; writable tells that the local file was opened
    // for writing.
    virtual void RecordOpen(LcUFileURLHandle *handle, int writable) = 0;
    // Before a handle closes.
    virtual void RecordClose(LcUFileURLHandle *handle) = 0;
};
