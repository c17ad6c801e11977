// LcUStreamFormatEntry: one kind of object that a stream format can write:
// its write, create and read methods, its name and where it stands among the
// format's versions (parent) and readers (read as).
#pragma once

#include "string/LcUString.h"

class LcUWriteStream;
class LcUReadStream;

struct LcUStreamFormatEntry
{
    typedef int (*WriteMethod)(LcUWriteStream *stream, int entry, const void *object);
    typedef void *(*CreateMethod)(LcUReadStream *stream, int entry);
    typedef int (*ReadMethod)(LcUReadStream *stream, int entry, void *object);

    enum
    {
        ePARENT_BASE = -1,    // a base entry
        ePARENT_NOT_SET = -3, // parent not set
        eREAD_AS_SELF = -1,   // read with the entry's own methods
        eREAD_AS_NONE = -2    // no entry can read it
    };

    WriteMethod m_write = nullptr;
    CreateMethod m_create = nullptr;
    ReadMethod m_read = nullptr;
    LcUString m_name;
    int m_parent = ePARENT_NOT_SET;
    int m_read_as = eREAD_AS_SELF;
};
