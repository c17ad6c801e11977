// LcOpKernelFileData: the names and progress object of one file operation
// of the kernel, passed by pointer through its steps. Nothing is owned.
#pragma once

class LcOpProgress;

struct LcOpKernelFileData
{
    // The file to open; null when the plug-in holds the file already (a
    // chunk file handed over by the caller).
    const unsigned short *m_file_name = nullptr;
    // Becomes the kernel's current file name after a successful load; null
    // leaves it.
    const unsigned short *m_current_name = nullptr;
    // The name of messages, progress texts and display names, and the base
    // that a file set's references are resolved against.
    const unsigned short *m_display_name = nullptr;
    // Progress and error reports; may be null.
    LcOpProgress *m_progress = nullptr;
};
