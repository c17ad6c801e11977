// Reading photometric files on many threads at once: each worker holds
// its own copy of the module context (so its own line-reader pushback) and
// the readers keep no module-wide state, so sixteen workers reading
// sixteen files, each with CR LF ends that use the pushback, build the sets
// one thread builds, and sample one shared light alike.
#include "IesFixtures.h"
#include "ProTestKit.h"

#include <thread>
#include <vector>

namespace
{

using PhotometricThreads = ProTestKit;

std::string WithCrLf(const std::string &text)
{
    std::string out;
    for (char c : text)
        out += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return out;
}

TEST_F(PhotometricThreads, SixteenWorkersReadWhatOneThreadReads)
{
    std::vector<std::string> files;
    for (int i = 0; i < 16; ++i)
        files.push_back(Write("f" + std::to_string(i) + ".ies",
                              WithCrLf(i % 2 ? IesTwoPlanesTiltInclude() : IesCosine2002())));
    TestGonioLight shared;
    ASSERT_EQ(shared.Prepare(files[1]), 0u);
    auto readAll = [&](const std::string &file, std::vector<double> *out) {
        RlEmissionSet *set = nullptr;
        if (LiEmissionSetRead(file.c_str(), &set) || !set)
            return;
        LiEmissionSetPreProcess(set);
        for (double p = 0.1; p < 6.2; p += 0.5)
            for (double c = 0.05; c < 3.1; c += 0.3)
                out->push_back(LiDefaultGonioEmissionFunc(set, p, c) + shared.Intensity(p, c));
        LiEmissionSetDestroy(set);
    };
    std::vector<std::vector<double>> alone(16), together(16);
    for (int i = 0; i < 16; ++i)
        readAll(files[i], &alone[i]);
    ASSERT_EQ(LiThreadBegin(), 0u);
    std::vector<std::thread> workers;
    for (int i = 0; i < 16; ++i)
        workers.emplace_back([&, i] {
            if (LiContextCopy() != 0)
                return;
            readAll(files[i], &together[i]);
            LiContextDestroy();
        });
    for (std::thread &t : workers)
        t.join();
    ASSERT_EQ(LiThreadEnd(), 0u);
    for (int i = 0; i < 16; ++i) {
        ASSERT_FALSE(alone[i].empty()) << i;
        EXPECT_EQ(together[i], alone[i]) << i;
    }
    shared.Free();
}

} // namespace
