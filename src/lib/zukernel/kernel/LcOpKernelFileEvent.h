// LcOpKernelFileEvent: the kernel's event raised when a file has been
// loaded or published; it carries the file's name, which holds the name of
// the file in hand only while that operation runs.
#pragma once

#include "state/LcOpStateEvent.h"
#include "string/LcUWideString.h"

class LcOpKernelFileEvent : public LcOpStateEvent
{
public:
    LcOpKernelFileEvent(const LcOpKernelFileEvent &other) = default;
    LcOpKernelFileEvent &operator=(const LcOpKernelFileEvent &other) = default;

    const unsigned short *GetFilename() const { return m_file_name.GetString(); }

private:
    friend class LcOpKernel;
    explicit LcOpKernelFileEvent(const char *name) : LcOpStateEvent(name) {}

    LcUWideString m_file_name;
};
