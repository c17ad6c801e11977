// TkTestFuzzSeeds: the fuzz targets' seed files are documents written by the
// system's own writers. A test rebuilds each seed and compares it with the
// file in the target's corpus folder, so a change of format shows as a failed
// test instead of seeds that silently stop reaching the readers. With
// TK_WRITE_FUZZ_SEEDS set in the environment the test writes the files anew.
//
// Header-only: it uses TK_TEST_DATA_DIR, which each test program defines as
// its library's tests/data folder.
#pragma once

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// The whole file, or nothing when it cannot be read.
inline std::vector<unsigned char> TkTestFileBytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

#ifdef TK_TEST_DATA_DIR
// The seed folder of one fuzz target of the library under test.
inline std::string TkTestFuzzCorpus(const char *target)
{
    std::string folder = TK_TEST_DATA_DIR;
    return folder.substr(0, folder.rfind("/tests/data")) + "/fuzz/corpus/" + target + "/";
}
#endif

// The stored seed at path, after writing it from written first when the
// environment asks for fresh seeds.
inline std::vector<unsigned char> TkTestSeedBytes(const std::string &path,
                                                  const std::vector<unsigned char> &written)
{
    if (std::getenv("TK_WRITE_FUZZ_SEEDS")) {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char *>(written.data()), (std::streamsize)written.size());
    }
    return TkTestFileBytes(path);
}
