// Whole files as bytes for the document tests: TkTestFileBytes reads one,
// PutFile writes one over whatever stood there.
#pragma once

#include <fstream>
#include <string>
#include <vector>

#include "TkTestFuzzSeeds.h"

inline void PutFile(const std::string &path, const std::vector<unsigned char> &bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(bytes.data()), (std::streamsize)bytes.size());
}
