#pragma once
// LcUFileURLBlock: one 64 KB block of an open file in the block cache. It is
// referenced by the request and buffer queues and by its users; unreferenced
// blocks rest on the manager's clean or dirty list. Only the owner's thread
// changes a block; a worker only fills or empties its data area.
#include <cstdint>

class LcUFileURLHandle;

class LcUFileURLBlock
{
public:
    enum EState
    {
        eCLEAN = 0,        // data valid and equal to the local file
        eINVALID = 16,     // no valid data
        eREADING = 17,     // local read in progress
        eDOWNLOADING = 18, // download in progress
        eDIRTY = 32,       // data valid, not yet in the local file
        eWRITING = 33      // local write in progress
    };

    // Which list an unreferenced block rests on.
    enum EList
    {
        eNO_LIST = 0,
        eCLEAN_LIST = 1,
        eDIRTY_LIST = 2
    };

    uint64_t m_index = 0;
    LcUFileURLHandle *m_handle = nullptr;
    unsigned char *m_data = nullptr;
    int m_refs = 0;
    int m_state = eINVALID;
    int m_list = eNO_LIST;
    // For a remote file: its cancel generation when the block was last asked
    // for. A block asked for before a download of the file stalled is not
    // downloaded under that request.
    unsigned m_generation = 0;
    LcUFileURLBlock *m_prev = nullptr;
    LcUFileURLBlock *m_next = nullptr;
};
