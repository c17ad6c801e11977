// Sixteen render threads read properties at once: the answers of get hooks
// and the list of LiPropertiesMatch are each thread's own, so a thread that
// writes through an answer or lists other contents disturbs no other
// thread's read (and the run is clean under ThreadSanitizer).
#include "GeometryTestFixture.h"

#include <atomic>
#include <thread>
#include <vector>

namespace
{

using ThreadReads = GeometryTest;

TEST_F(ThreadReads, EachThreadReadsItsOwnAnswersAndLists)
{
    const LtNat32 more[] = {LI_PROP_VERT_COLOUR, LI_PROP_POLY_AREA};
    LtContents plain = LiContentsGetDefault(), wide = LiContentsMatch(2, more);
    ASSERT_NE(wide, nullptr);
    RlLayout *vertices = RlContentsLayout(plain, 3);
    const std::vector<LtNat32> plainIds = {261, 325, 514, 769, 770, 771, 776, 1025, 1026};
    const std::vector<LtNat32> wideIds = {261, 325, 514, 521, 769, 770, 771, 776, 1025, 1026, 1028};
    constexpr int kThreads = 16, kRounds = 2000;
    std::atomic<int> wrong{0}, failed{0};
    ASSERT_EQ(LiThreadBegin(), 0u);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            if (LiContextCopy() != 0) {
                ++failed;
                return;
            }
            unsigned char record[32] = {};
            for (int round = 0; round < kRounds; ++round) {
                LtData value{};
                // The normal a vertex lacks is (0, 0, 1), whatever another
                // thread wrote through its own answer.
                if (RlEntityGetProperty(vertices, nullptr, record, LI_PROP_VERT_NORMAL, &value) != 0) {
                    ++failed;
                    break;
                }
                auto *normal = static_cast<double *>(value.value.ptr);
                if (normal[0] != 0 || normal[1] != 0 || normal[2] != 1)
                    ++wrong;
                normal[0] = t + 1;
                normal[2] = -t;
                RlEntityGetProperty(vertices, nullptr, record, LI_PROP_VERT_TEXCOORDS, &value);
                auto *zero = static_cast<LtNat32 *>(value.value.ptr);
                if (*zero != 0)
                    ++wrong;
                *zero = static_cast<LtNat32>(t + 100);
                // Alternate lists: each call must see its own contents' ids.
                const bool useWide = (round + t) % 2;
                LtNat32 count = 0;
                const LtNat32 *ids = nullptr;
                if (LiPropertiesMatch(useWide ? wide : plain, &count, &ids) != 0) {
                    ++failed;
                    break;
                }
                if (std::vector<LtNat32>(ids, ids + count) != (useWide ? wideIds : plainIds))
                    ++wrong;
            }
            if (LiContextDestroy() != 0)
                ++failed;
        });
    }
    for (std::thread &t : threads)
        t.join();
    ASSERT_EQ(LiThreadEnd(), 0u);
    EXPECT_EQ(failed.load(), 0);
    EXPECT_EQ(wrong.load(), 0);
}

} // namespace
