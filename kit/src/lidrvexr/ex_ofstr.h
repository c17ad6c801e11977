// OpenEXR's output stream over the driver's C stream: unformatted writes,
// the position relative to where the file starts; a short write or a
// failed seek raises the library's I/O exception.
#pragma once

#include "ex_str.h"

#include <ImfIO.h>

class RlExrOutputStream : public Imf::OStream
{
public:
    explicit RlExrOutputStream(FILE *file);
    void write(const char c[], int n) override;
    uint64_t tellp() override;
    void seekp(uint64_t pos) override;
    // The end of what was written, relative to the file's start.
    uint64_t End() const { return m_end; }

private:
    RlExrStreamHolder m_holder;
    uint64_t m_end = 0;
};
