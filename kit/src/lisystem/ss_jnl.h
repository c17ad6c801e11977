// The API journal's state, kept in the system variables: a one-line text
// buffer that the writers fill token by token and hand to the output
// callback (slot 0x10001) at each line end. Internal to the kit.
#pragma once

#include "lisystem.h"

#include <cstdio>
#include <mutex>
#include <thread>

struct RlJournal
{
    FILE *file = nullptr;
    LtNat32 flags = 0;
    bool headerPending = false;
    // A copy of the caller's prefix, bounded so that a pointer variable
    // with its prefix always fits on a line.
    char prefix[65] = {};
    char *line = nullptr;
    int column = 0;
    char *saved = nullptr;
    int savedColumn = 0;
    bool beforeFunction = true;
    bool resultPointer = false;
    bool locked = false;
    LtNat32 state = 1;
    LtNat32 resultCounter = 0;
    LtNat32 pointerWidth = sizeof(void *);
    LtNat32 remoteDepth = 0;
    // The flags word as the outermost remote-call lock found it.
    LtNat32 remoteSavedFlags = 0;
    // Held from a successful LiJournalLock to its LiJournalUnlock, and by
    // every writer for its own span, so that threads never interleave text.
    std::recursive_mutex mutex;
    std::thread::id owner;
};

LtStatus RlJournalInitialise();
LtStatus RlJournalTerminate();
LtStatus RlJournalControlSet(LtNat32 code, const LtData *value);
LtStatus RlJournalControlGet(LtNat32 code, LtData *value);
// The default output callback: writes the line to the journal file and
// flushes it.
LtStatus RlJournalFileWrite(const char *line);
