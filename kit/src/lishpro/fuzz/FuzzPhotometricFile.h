// The fuzz body of the photometric readers: the bytes become a file of the
// given name in a folder of the run's own and are read into an emission
// set, which is then pre-processed, normalised, written and freed, so a
// set a reader lets through is used as a light would use it. The kit must
// be started with the pro module.
#pragma once

#include "../lishpro.h"

#include <cstdint>
#include <cstdio>
#include <string>

inline LtStatus FuzzPhotometricFile(const std::string &folder, const char *name, const uint8_t *data,
                                    size_t size)
{
    const std::string path = folder + name;
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f)
        return 0x20000012;
    if (size)
        std::fwrite(data, 1, size, f);
    std::fclose(f);
    RlEmissionSet *set = nullptr;
    const LtStatus status = LiEmissionSetRead(path.c_str(), &set);
    if (set) {
        double peak = 0, flux = 0;
        LiDefaultGonioNormaliseFunc(set, &peak, &flux);
        LiDefaultGonioEmissionFunc(set, 1.0, 0.5);
        LiEmissionSetWrite(set, (path + ".out").c_str(), 0);
        LiEmissionSetDestroy(set);
    }
    std::remove(path.c_str());
    std::remove((path + ".out").c_str());
    return status;
}
