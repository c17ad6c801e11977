// OpenEXR's input stream over the driver's C stream: unformatted reads,
// the position relative to where the file starts; a short read or a
// failed seek raises the library's input exception.
#pragma once

#include "ex_str.h"

#include <ImfIO.h>

class RlExrInputStream : public Imf::IStream
{
public:
    explicit RlExrInputStream(FILE *file);
    bool read(char c[], int n) override;
    uint64_t tellg() override;
    void seekg(uint64_t pos) override;
    void clear() override;

private:
    RlExrStreamHolder m_holder;
};
