#include "ex_ifstr.h"

#include <Iex.h>

RlExrInputStream::RlExrInputStream(FILE *file) : Imf::IStream("stream"), m_holder(file) {}

bool RlExrInputStream::read(char c[], int n)
{
    if (n < 0 || std::fread(c, 1, size_t(n), m_holder.file) != size_t(n))
        throw Iex::InputExc("Early end of file");
    const int next = std::fgetc(m_holder.file);
    if (next == EOF)
        return false;
    std::ungetc(next, m_holder.file);
    return true;
}

uint64_t RlExrInputStream::tellg()
{
    uint64_t pos;
    if (!m_holder.Tell(&pos))
        throw Iex::InputExc("Cannot tell the stream's position");
    return pos;
}

void RlExrInputStream::seekg(uint64_t pos)
{
    if (!m_holder.Seek(pos))
        throw Iex::InputExc("Cannot seek in the stream");
}

void RlExrInputStream::clear()
{
    std::clearerr(m_holder.file);
}
