/*
 * Hands OpenEXR's writes and seeks to the holder's C stream, and turns each failure into
 * Iex::IoExc.
 */
#include "ex_ofstr.h"

#include <Iex.h>

RlExrOutputStream::RlExrOutputStream(FILE *file) : Imf::OStream("stream"), m_holder(file) {}

void RlExrOutputStream::write(const char c[], int n)
{
    if (n < 0 || std::fwrite(c, 1, size_t(n), m_holder.file) != size_t(n))
        throw Iex::IoExc("Cannot write to the stream");
    const uint64_t at = tellp();
    // Seeking back to fill in the offset table must not lower the end.
    if (at > m_end)
        m_end = at;
}

uint64_t RlExrOutputStream::tellp()
{
    uint64_t pos;
    if (!m_holder.Tell(&pos))
        throw Iex::IoExc("Cannot tell the stream's position");
    return pos;
}

void RlExrOutputStream::seekp(uint64_t pos)
{
    if (!m_holder.Seek(pos))
        throw Iex::IoExc("Cannot seek in the stream");
}
