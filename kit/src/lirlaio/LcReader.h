// The base of the format readers: the data source read, the element
// handler fed, and the flags the object reader sets while reading (stop
// delivering; deliver nothing inside the element begun last).
#pragma once

#include "LcElementHandler.h"

class LcDataSource;
class LcDataSourceAddress;
class LcWriter;

class LcReader : public LcRLObject
{
public:
    static constexpr LtNat32 kStop = 1, kSkipBelow = 2;
    // With `copyTo` the handler is that writer and elements are copied.
    LcReader(LcDataSource *source, LcElementHandler *handler, LcWriter *copyTo = nullptr)
        : m_source(source), m_handler(handler), m_copy(copyTo)
    {}
    virtual LtStatus ReadHeader(LcDataSourceAddress *address) = 0;
    virtual LtStatus ReadElements() = 0;
    bool Usable() const { return m_source && m_handler; }
    LtNat32 Flags() const { return m_flags; }
    void SetFlags(LtNat32 bits) { m_flags |= bits; }
    void ClearFlags(LtNat32 bits) { m_flags &= ~bits; }

protected:
    LcDataSource *m_source;
    LcElementHandler *m_handler;
    LcWriter *m_copy;
    LtNat32 m_flags = 0;
};
