// Progress routing, file search, byte order, heap sort and marshalling.
#include "KitTestFixture.h"

#include <algorithm>
#include <filesystem>
#include <random>
#include <unistd.h>

namespace
{

// Global because the open callback is a plain function and cannot carry state; it is cleared
// before a search whose paths are checked.
std::vector<std::string> g_tried;

FILE *RecordingOpen(const char *path, LtNat32 mode, void *context)
{
    g_tried.emplace_back(path);
    return RlFileOpenDefault(path, mode, context);
}

std::vector<std::pair<LtNat32, LtData>> g_progress;

LtStatus RecordProgress(LtNat32 code, const LtData *progress)
{
    g_progress.emplace_back(code, *progress);
    return 0;
}

} // namespace

TEST_F(KitTest, SearchTriesEachFolderThenNeverTheBareName)
{
    namespace fs = std::filesystem;
    fs::path root = fs::temp_directory_path() / ("zurtkit-search-" + std::to_string(getpid()));
    fs::create_directories(root / "dir1");
    fs::create_directories(root / "dir2");
    std::fclose(std::fopen((root / "dir2" / "N").c_str(), "w"));
    ASSERT_EQ(LiCallBackSet(0x10012, reinterpret_cast<LtFunc>(RecordingOpen)), 0u);
    // One folder lacks a trailing slash and the other has one; both must be joined to the name
    // with exactly one.
    std::string dirs = (root / "dir1").string() + ";" + (root / "dir2").string() + "/";
    char *found = nullptr;
    g_tried.clear();
    EXPECT_EQ(LiFileSearch("N", dirs.c_str(), &found, 0), 0u);
    EXPECT_EQ(g_tried,
              (std::vector<std::string>{(root / "dir1" / "N").string(), (root / "dir2" / "N").string()}));
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(std::string(found), (root / "dir2" / "N").string());
    g_tried.clear();
    EXPECT_EQ(LiFileSearch("N", dirs.c_str(), &found, 1), 0u);
    EXPECT_EQ(g_tried.front(), "N");
    g_tried.clear();
    // Finding nothing is not an error: the status stays 0 and found becomes null. An empty name is
    // refused.
    EXPECT_EQ(LiFileSearch("missing", dirs.c_str(), &found, 0), 0u);
    EXPECT_EQ(found, nullptr);
    EXPECT_EQ(LiFileSearch("", dirs.c_str(), &found, 0), 0x20000012u);
    ASSERT_EQ(LiCallBackSet(0x10012, nullptr), 0u);
    EXPECT_EQ(LiCallBackGet(0x10012), reinterpret_cast<LtFunc>(RlFileOpenDefault));
    EXPECT_EQ(LiDirectoryCreate((root / "dir1").c_str()), 0x20000012u);
    fs::remove_all(root);
}

TEST_F(KitTest, OpenModesAndTheirDiagnostics)
{
    RecordDiagnostics();
    EXPECT_EQ(LiFileOpen("", 1), nullptr);
    // Bit 0x10 in the mode silences the report: the same path with mode 1 below adds diagnostic
    // 362. The check for an empty record must therefore come before that call.
    EXPECT_EQ(LiFileOpen("/nonexistent/zurtkit", 0x11), nullptr);
    EXPECT_TRUE(Recorded().empty());
    EXPECT_EQ(LiFileOpen("/nonexistent/zurtkit", 1), nullptr);
    EXPECT_EQ(RecordedWith(362).size(), 1u);
    EXPECT_EQ(LiFileOpen("/tmp", 4), nullptr);
    auto mode = RecordedWith(365);
    ASSERT_EQ(mode.size(), 1u);
    EXPECT_EQ(mode[0].arguments[0].value.i32, 4);
    EXPECT_EQ(LiFileClose(nullptr), 0x20000012u);
    EXPECT_EQ(RecordedWith(917).size(), 1u);
    int word = 0;
    EXPECT_EQ(LiFileSetContext(&word), &word);
    EXPECT_EQ(LiFileGetContext(), &word);
}

TEST_F(KitTest, ProgressIsFilteredByEachModulesMask)
{
    ASSERT_EQ(LiCallBackSet(0x1000C, reinterpret_cast<LtFunc>(RecordProgress)), 0u);
    LtData fraction{};
    fraction.type = LtTypeDouble;
    fraction.value.d = 0.5;
    // Mask 0x6 passes 0x2 through a shared bit, but mask 0x7 blocks 0x2 although 0x7 & 0x2 is
    // nonzero, and passes 0x3. With the lowest mask bit set, a shared higher bit alone is not
    // enough.
    struct Case
    {
        LtNat32 mask, low;
        bool passed;
    } cases[] = {{0x6, 0x2, true}, {0x6, 0x8, false}, {0x7, 0x2, false}, {0x7, 0x3, true}};
    for (const Case &c : cases) {
        LtData mask = Nat(c.mask, LtTypeBitfield);
        // Module 17 is the 0x11 in the high half of code 0x110000. LiProgress returns 0 for
        // filtered reports too, so the recorded list is what shows the result.
        ASSERT_EQ(LiProgressControlSet(17, 0x200, &mask), 0u);
        g_progress.clear();
        EXPECT_EQ(LiProgress(0x110000 | c.low, &fraction), 0u);
        EXPECT_EQ(g_progress.size(), c.passed ? 1u : 0u) << c.mask << " " << c.low;
    }
    LtData off = Nat(0, LtTypeBoolean);
    // Set on module 0, the switch silences both module 17 and module 1.
    ASSERT_EQ(LiProgressControlSet(0, 0x100, &off), 0u);
    g_progress.clear();
    LiProgress(0x110003, &fraction);
    LiProgress(0x10003, &fraction);
    EXPECT_TRUE(g_progress.empty());
    LtData through = Nat(1, LtTypeBoolean);
    // With this control set, the report gets through although the switch above is still off. The
    // callback receives 17 instead of 0x110003, and the integer 3 is replaced by the double -1.0.
    ASSERT_EQ(LiControlSet(0x10013, &through), 0u);
    LtData integer = Nat(3, LtTypeInt32);
    EXPECT_EQ(LiProgress(0x110003, &integer), 0u);
    ASSERT_EQ(g_progress.size(), 1u);
    EXPECT_EQ(g_progress[0].first, 17u);
    EXPECT_EQ(g_progress[0].second.type, static_cast<LtNat32>(LtTypeDouble));
    EXPECT_EQ(g_progress[0].second.value.d, -1.0);
    EXPECT_STREQ(LiProgressGetProcessString(17, nullptr), "Unknown");
}

TEST(KitBytes, ByteOrderMatchesTheCompilersSwap)
{
    LtNat32 count = 0, order[8] = {};
    EXPECT_EQ(LiByteOrderEnquire(4, &count, order), 0u);
    EXPECT_EQ(count, 8u);
    for (LtNat32 i = 0; i < 8; ++i)
        EXPECT_EQ(order[i], i);
    EXPECT_EQ(LiByteOrderEnquire(1, &count, order), 0x20000012u);
    EXPECT_EQ(count, 0u);
    const LtNat32 little[4] = {0, 1, 2, 3}, big[4] = {3, 2, 1, 0};
    std::mt19937 random(3);
    for (int i = 0; i < 1000; ++i) {
        uint32_t value = static_cast<uint32_t>(random()), swapped = 0;
        ASSERT_EQ(LiByteOrderConvert(little, big, 4, &value, &swapped), 0u);
        ASSERT_EQ(swapped, __builtin_bswap32(value));
        // Converts in place: source and target are the same bytes, so a byte must be read before
        // it is overwritten.
        ASSERT_EQ(LiByteOrderConvert(little, big, 4, &value, &value), 0u);
        ASSERT_EQ(value, swapped);
    }
    unsigned char bytes[17] = {};
    LtNat32 wide[17] = {};
    // Length 17 gets its own status, 0x20000102, and not the 0x20000012 that a bad order table
    // gets below.
    EXPECT_EQ(LiByteOrderConvert(wide, wide, 17, bytes, bytes), 0x20000102u);
    const LtNat32 bad[4] = {0, 1, 2, 4};
    EXPECT_EQ(LiByteOrderConvert(bad, big, 4, bytes, bytes), 0x20000012u);
}

TEST(KitBytes, HeapSortMatchesStdSort)
{
    std::mt19937 random(11);
    for (LtNat32 n : {0u, 1u, 2u, 3u, 5u, 17u, 1000u}) {
        std::vector<int> values(n);
        for (int &v : values)
            v = static_cast<int>(random() % 50);
        // RlHeapSort counts from 1, so slot 0 is unused and the array has n + 1 entries, one even
        // when n is 0.
        std::vector<void *> array(n + 1, nullptr);
        for (LtNat32 i = 0; i < n; ++i)
            array[i + 1] = &values[i];
        RlHeapSort(array.data(), n, [](const void *a, const void *b) {
            return *static_cast<const int *>(a) > *static_cast<const int *>(b) ? 1 : 0;
        });
        std::vector<int> sorted;
        for (LtNat32 i = 1; i <= n; ++i)
            sorted.push_back(*static_cast<int *>(array[i]));
        // The pointers in array lead into values, so values may be sorted only after the results
        // have been copied out.
        std::sort(values.begin(), values.end());
        EXPECT_EQ(sorted, values) << n;
    }
}

// The calls answer 0x40000012 before the system is up and again after LiSystemTerminate; in
// between, an address comes back unchanged.
TEST(KitBytes, MarshallingLivesFromStartToTerminate)
{
    void *out = nullptr;
    EXPECT_EQ(LiMarshalForwards(&out, &out), 0x40000012u);
    ASSERT_EQ(LiSystemInitialise(), 0u);
    ASSERT_EQ(LiSystemStart(), 0u);
    int x;
    EXPECT_EQ(LiMarshalForwards(&x, &out), 0u);
    EXPECT_EQ(out, &x);
    EXPECT_EQ(LiMarshalReset(), 0u);
    LiSystemTerminate();
    EXPECT_EQ(LiMarshalReset(), 0x40000012u);
}
