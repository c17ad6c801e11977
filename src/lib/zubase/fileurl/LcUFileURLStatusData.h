#pragma once
// LcUFileURLStatusData: a snapshot of the file URL layer's progress for the
// user interface. States: 0 nothing open (no remote file), 1 idle, 2
// transfers running with the next block ready, 3 transfers running while the
// caller waits or the next block is not ready.
struct LcUFileURLStatusData
{
    int m_local_state = 0;
    double m_read_fraction = 0.0;
    int m_remote_state = 0;
    double m_download_fraction = 0.0;
};
