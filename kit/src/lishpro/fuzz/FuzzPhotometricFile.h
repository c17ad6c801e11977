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

// A CIE document's data file, which the CIE seeds name beside them.
inline constexpr const char kFuzzCieDataFile[] = "x\nNCON=3\nNPLA=2\nCONA=0 45 90\n0 5 4 3\n90 6 5 4\n";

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
    if (FILE *data = std::fopen((folder + "lamp.dat").c_str(), "wb")) {
        std::fputs(kFuzzCieDataFile, data);
        std::fclose(data);
    }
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
    std::remove((folder + "lamp.dat").c_str());
    return status;
}

#ifdef FUZZ_PHOTOMETRIC_TARGET
#include "limemman.h"

#include <cstdlib>
#include <unistd.h>

// The fuzz main's kit (memory and pro modules) and its folder, made once.
inline std::string FuzzPhotometricFolder()
{
    static const std::string folder = [] {
        LiSystemInitialise();
        LiInstallModule(LiEntryMemory);
        LiInstallModule(LiEntryProShaders);
        LiSystemStart();
        const char *tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/tk-fuzz-photometric-XXXXXX";
        if (!mkdtemp(pattern.data()))
            std::abort();
        return pattern + "/";
    }();
    return folder;
}

#define FUZZ_PHOTOMETRIC_TARGET_NAMED(fileName)                                                              \
    extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)                                  \
    {                                                                                                        \
        FuzzPhotometricFile(FuzzPhotometricFolder(), fileName, data, size);                                  \
        return 0;                                                                                            \
    }
#endif
