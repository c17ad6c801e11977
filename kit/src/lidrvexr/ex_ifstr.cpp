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
    const off_t at = ftello(m_holder.file);
    if (at < m_holder.base)
        throw Iex::InputExc("Cannot tell the stream's position");
    return uint64_t(at - m_holder.base);
}

void RlExrInputStream::seekg(uint64_t pos)
{
    if (pos > uint64_t(INT64_MAX / 2) || fseeko(m_holder.file, m_holder.base + off_t(pos), SEEK_SET) != 0)
        throw Iex::InputExc("Cannot seek in the stream");
}

void RlExrInputStream::clear()
{
    std::clearerr(m_holder.file);
}
