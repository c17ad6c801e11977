// The rendering kit's start-up and termination by the module, and the
// callbacks it gives the kit. The kit is process-wide, so every start runs
// in a child process of its own, over a copy of the data the kit ships
// beside its library laid out as the plug-in folder's data library.
#include "KitTestFolders.h"
#include "ZurenderTestSupport.h"

#include "TkTestSettingsFolder.h"
#include "element/LcOwVistrelElement.h"
#include "element/LcOwVistrelKitModules.h"
#include "error/LcUError.h"
#include "dr_drivr.h"
#include "lidriver.h"
#include "lisystem.h"
#include "paging/LcUPage.h"
#include "paging/LcUPageOut.h"
#include "plugindb/LcOpDB.h"
#include "registry/LcUSysRegistry.h"
#include "resource/LcOwResource.h"
#include "resource/LcUResource.h"
#include "string/LcUWideStringBuffer.h"

#include <gtest/gtest.h>

// The tests only pass pointers to this type between the two functions below, so an incomplete
// declaration is enough.
struct _LtPrimitive;
LI_EXPORT _LtPrimitive *LiPrimitiveCreateSimpleTree(const char *type, double scale, double theta,
                                                    const double *position);
LI_EXPORT LtStatus LiPrimitiveDestroy(_LtPrimitive *primitive);

#include <dirent.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace
{

// The first two numbers are read with LiControlGet. The other three are given to LiCallBackGet,
// whose results the tests cast to the function type they expect.
constexpr LtNat32 kDiagnosticMessages = 0x10001, kOctreeSize = 0x880003, kOutOfMemory = 0xC0012,
                  kImageSubstitute = 0x50019, kImageSubstituteRelease = 0x5001A;

// Every file and folder below root with its size and modification time.
std::map<std::string, std::string> Listing(const std::string &root)
{
    // The map sorts by path, so two listings compare equal with == whatever order readdir gives
    // the entries in.
    std::map<std::string, std::string> out;
    // Folders still to be read wait here, which takes the place of recursion. The root itself gets
    // no entry in the result, only what lies below it.
    std::vector<std::string> pending{root};
    while (!pending.empty()) {
        const std::string dir = pending.back();
        pending.pop_back();
        DIR *d = opendir(dir.c_str());
        // A folder that cannot be opened is passed over, so a missing root gives an empty listing
        // and not an error.
        if (!d)
            continue;
        while (dirent *e = readdir(d)) {
            const std::string name = e->d_name;
            if (name == "." || name == "..")
                continue;
            const std::string path = dir + "/" + name;
            struct stat st;
            // lstat describes a link itself and not its target, so a link to a folder is listed
            // but never entered and cannot lead the walk in a circle.
            if (lstat(path.c_str(), &st) != 0)
                continue;
            // The nanoseconds tell apart two writes of the same size within one second. A
            // subfolder's own time changes when an entry is added or removed in it, so a file made
            // and deleted again there shows as well.
            out[path] = std::to_string(st.st_size) + "@" + std::to_string(st.st_mtim.tv_sec) + "." +
                        std::to_string(st.st_mtim.tv_nsec);
            if (S_ISDIR(st.st_mode))
                pending.push_back(path);
        }
        closedir(d);
    }
    return out;
}

// A file that cannot be opened gives an empty string. Callers that search the text then simply
// find nothing.
std::string ReadAll(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class LcOwVistrelElementKitTest : public ::testing::Test
{
protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test starts the kit
    // without its folders.
    void SetUp() override { ASSERT_TRUE(m_folders.Ready()); }
    KitFolders m_folders;
};

TEST_F(LcOwVistrelElementKitTest, StartsAndStopsTwiceWithoutLeaksOrWritesBelowTheDataLibrary)
{
    // Taken in the parent before the child starts, so that the comparison at the end covers both
    // rounds.
    const auto before = Listing(m_folders.Plugins());
    // The child reports through the string it returns. Each step adds a word to it, and a failed
    // comparison then shows which step went differently.
    const std::string answer = RunInChild([&] {
        m_folders.Enter();
        std::string text;
        for (int round = 0; round < 2; ++round) {
            // The second start finds the user's diagnostic messages in the
            // state folder that the first start made.
            if (round == 1)
                std::system(("cp '" ZURTKIT_LIBRARY_DIR "/zurtkit-messages-enu.txt' '" +
                             (m_folders / "state/tarnwick/Vistrel/diagnos") + "'")
                                .c_str());
            // The recorder lives for one round and is made before the start, so it also catches
            // warnings posted while the kit starts, and none carry over to the next round.
            ComponentPosts warnings(LcOwVistrelElement::GetComponent(), {LcUError::eWARNING});
            text += "start " + std::to_string(StartKit());
            text += LcOwVistrelElement::GetFileOpenCallback() ? " open" : " no open";
            LtData messages{};
            LiControlGet(kDiagnosticMessages, &messages);
            // Absent in the first round and present in the second, which is how the expected text
            // shows that the copied message file was picked up.
            text += messages.value.ptr ? " messages" : "";
            // The kit's window driver is current, the pictures go to windows.
            text += LiDriverGet() && LiDriverGet() == LiDriverFindFromName("lidrvwin") ? " lidrvwin"
                                                                                       : " other driver";
            // The kit's controls and driver are read before this point. Afterwards only the
            // module's own state is asked for.
            LcOwVistrelElementKitAccess::Terminate();
            text += LcOwVistrelElement::GetFileOpenCallback() ? " open; " : " stopped; ";
            // The first two characters of a recorded post are cut off. The expected answer holds
            // no warning, so a single one fails the test and its text appears in the failure.
            for (const std::string &w : warnings.texts)
                text += "warning: " + w.substr(2) + "; ";
        }
        text += IsDir(m_folders / "cache/tarnwick/Vistrel/plugins") ? "plugins" : "no plugins";
#if defined(__SANITIZE_ADDRESS__)
        // This check returns non-zero when it finds leaks and lets the process go on, so the
        // result can still travel back in the answer. It runs after both rounds, when the kit has
        // been terminated.
        text += __lsan_do_recoverable_leak_check() ? " leaks" : "";
#endif
        return text;
    });
    EXPECT_EQ(answer, "start 0 open lidrvwin stopped; start 0 open messages lidrvwin stopped; plugins");
    // Equal paths, sizes and times mean that neither start added, removed or rewrote anything in
    // the data library.
    EXPECT_EQ(Listing(m_folders.Plugins()), before);
    // The defaults were written back into the tests' own settings folder.
    std::string settings;
    // Only the paths of the listing are used here. The contents are joined into one text, so the
    // search below does not depend on which file holds a setting.
    for (const auto &[path, stamp] : Listing(TkTestSettingsFolder::Path()))
        settings += ReadAll(path);
    for (const char *name : {"Max Octtree Size", "Max Octtree Depth", "Intersection Inside Test", "LI_DEBUG"})
        EXPECT_NE(settings.find(name), std::string::npos) << name;
}

// A megabyte is 1048576 bytes: 128 gives 134217728. 5000 would be 5242880000, more than 32 bits
// can hold, and the expected value is then the largest one, 0xFFFFFFFF.
TEST_F(LcOwVistrelElementKitTest, TheOctreeSizeSettingIsGivenInMegabytes)
{
    struct Case
    {
        int megabytes;
        LtNat32 bytes;
    };
    // -1: no setting, the default of 64 MB.
    for (const Case &c : {Case{-1, 67108864u}, Case{128, 134217728u}, Case{5000, 0xFFFFFFFFu}}) {
        SCOPED_TRACE(c.megabytes);
        const std::string answer = RunInChild([&] {
            m_folders.Enter();
            // The setting has to be in place before StartKit, and the case with -1 leaves it
            // unwritten so that the default applies.
            if (c.megabytes >= 0)
                LcUSysRegistry::SetInt32("Vistrel", "Max Octtree Size", c.megabytes, 1);
            const unsigned status = StartKit();
            LtData size{};
            // The value must be fetched while the kit is running. Its status goes into the answer
            // too, so a failed query is not mistaken for a size of 0.
            const LtStatus got = LiControlGet(kOctreeSize, &size);
            LcOwVistrelElementKitAccess::Terminate();
            return std::to_string(status) + " " + std::to_string(got) + " " + std::to_string(size.value.n32);
        });
        EXPECT_EQ(answer, "0 0 " + std::to_string(c.bytes));
    }
}

// The tree module's image path names the data library's "trees", where
// the build put the nine pictures: a birch finds its picture there.
TEST_F(LcOwVistrelElementKitTest, TreesFindTheirPicturesInTheDataLibrary)
{
    const std::string answer = RunInChild([&] {
        m_folders.Enter();
        const unsigned status = StartKit();
        LtData path{};
        const LtStatus got = LiControlGet(0x2F0001, &path);
        std::string text = std::to_string(status) + " " + std::to_string(got);
        // The type is checked before the string is read. Any other type or a null string becomes
        // an empty folder, which fails the comparison below.
        const std::string folder = path.type == LtTypeString && path.value.str ? path.value.str : "";
        // The length test keeps size() - 6 from wrapping round for short strings and also refuses
        // a bare "/trees" with no folder before it. On a mismatch the folder itself goes into the
        // answer.
        text += folder.size() > 6 && folder.compare(folder.size() - 6, 6, "/trees") == 0 ? " trees"
                                                                                         : " " + folder;
        const double at[3] = {0, 0, 0};
        _LtPrimitive *tree = LiPrimitiveCreateSimpleTree("birch", 2, 0, at);
        // A null result counts as a tree that could not be made, and only a tree that exists is
        // destroyed, before the kit terminates.
        text += tree ? " birch" : " no birch";
        if (tree)
            LiPrimitiveDestroy(tree);
        LcOwVistrelElementKitAccess::Terminate();
        return text;
    });
    EXPECT_EQ(answer, "0 0 trees birch");
}

TEST(LcOwVistrelKitModulesTest, TheCatalogueNamesTheFirstLanguageFolderTheLibraryHas)
{
    struct Case
    {
        std::vector<std::string> folders;
        const char *primary;
        const char *expected;
    };
    // The language stands in the field before "multi-byte". It stays empty when no folder matches,
    // as with "english_us". The primary language wins when its folder exists, and "fra" without a
    // folder falls back to "enu".
    const Case cases[] = {
        {{"enu"}, nullptr, "::::enu:multi-byte"},     {{}, nullptr, ":::::multi-byte"},
        {{"english_us"}, nullptr, ":::::multi-byte"}, {{"enu", "fra"}, "fra", "::::fra:multi-byte"},
        {{"enu"}, "fra", "::::enu:multi-byte"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expected);
        // Each case gets a fresh folder, so the language folders of an earlier case cannot satisfy
        // a later one.
        ScratchDir data;
        for (const std::string &f : c.folders)
            mkdir((data / f).c_str(), 0700);
        // The override of the primary language changes state of the process, and the child keeps
        // it away from the other cases and tests.
        const std::string answer = RunInChild([&] {
            if (c.primary)
                LcUResource::OverridePrimaryLang(c.primary, 1);
            return LcOwVistrelKitModules::MessageCatalogue(W(U16(data.Path())));
        });
        EXPECT_EQ(answer, c.expected);
    }
}

TEST(LcOwVistrelKitModulesTest, ModulesTheKitLacksAreEmptyRowsInTheirPlace)
{
    int count = 0;
    const LcOwVistrelKitModules::Row *rows =
        LcOwVistrelKitModules::GetRows(LcOwVistrelKitModules::eREMAINING_ROWS, &count);
    // The count must hold before the rows are indexed, since the last checks reach rows[count -
    // 1], here rows[60].
    ASSERT_EQ(count, 61);
    // The checks go by fixed index. A row left out of the table would move all later ones up by
    // one, so a missing module has to keep its place.
    EXPECT_STREQ(rows[0].name, "LiEntryMultiThread");
    EXPECT_STREQ(rows[12].name, "LiEntryWireframe");
    EXPECT_NE(rows[12].entry, nullptr);
    EXPECT_STREQ(rows[14].name, "LiEntryLiteShaders");
    EXPECT_NE(rows[14].entry, nullptr);
    EXPECT_STREQ(rows[16].name, "LiEntryRayTraceShaders");
    EXPECT_NE(rows[16].entry, nullptr);
    EXPECT_STREQ(rows[33].name, "LiEntryTree");
    EXPECT_NE(rows[33].entry, nullptr);
    EXPECT_STREQ(rows[44].name, "LiEntryIIR");
    EXPECT_NE(rows[44].entry, nullptr);
    EXPECT_STREQ(rows[21].name, "LiEntryHiddenLine");
    EXPECT_NE(rows[21].entry, nullptr);
    EXPECT_STREQ(rows[count - 2].name, "LiEntrySessionManager");
    EXPECT_NE(rows[count - 2].entry, nullptr);
    // Only the name is checked for this last row, while the row before it must also have an entry.
    EXPECT_STREQ(rows[count - 1].name, "LiEntryDriverWinPrint");
    // This call overwrites count, so the checks that use the count of the remaining rows have to
    // come first.
    const LcOwVistrelKitModules::Row *window =
        LcOwVistrelKitModules::GetRows(LcOwVistrelKitModules::eWINDOWS_DRIVER_ROW, &count);
    ASSERT_EQ(count, 1);
    EXPECT_STREQ(window[0].name, "LiEntryDriverMSWindows");
    EXPECT_NE(window[0].entry, nullptr);
}

// These two types must match the signatures of the functions the module registers, because the
// casts in the test below switch off the compiler's check.
typedef LtImage (*SubstituteFunc)(LtImage, LtInt32);
typedef LtStatus (*ReleaseFunc)(LtImage);

// A 24-bit image whose first channel is 200 in odd columns and 0 in even
// ones, the second likewise by rows, the third 7.
LtImage Pattern(LtNat32 width, LtNat32 height, LtNat32 depth)
{
    LtImage image = LiImageCreate();
    image->width = width;
    image->height = height;
    image->depth = depth;
    image->xmin = 0;
    // The bounds are inclusive: a width of 5000 gives xmax 4999.
    image->xmax = static_cast<LtInt32>(width) - 1;
    image->ymin = 0;
    image->ymax = static_cast<LtInt32>(height) - 1;
    // When the allocation fails the image comes back without painted pixels.
    if (LiImageAllocateData(image) != 0)
        return image;
    // Images of other depths are not painted. The test's 32-bit case expects no substitute, so it
    // never looks at pixel values.
    if (depth == 24)
        for (LtNat32 r = 0; r < height; ++r)
            for (LtNat32 c = 0; c < width; ++c) {
                // Rows are stepped by stride and not by width * 3, since a row may be longer than
                // its pixels.
                unsigned char *p = image->data + r * image->stride + c * 3;
                p[0] = c % 2 ? 200 : 0;
                p[1] = r % 2 ? 200 : 0;
                p[2] = 7;
            }
    return image;
}

TEST_F(LcOwVistrelElementKitTest, ImagesTooLargeAreReplacedByBoxFilteredOnes)
{
    const std::string answer = RunInChild([&] {
        m_folders.Enter();
        if (StartKit() != 0)
            return std::string("no start");
        auto substitute = reinterpret_cast<SubstituteFunc>(LiCallBackGet(kImageSubstitute));
        auto release = reinterpret_cast<ReleaseFunc>(LiCallBackGet(kImageSubstituteRelease));
        if (!substitute || !release)
            return std::string("no callbacks");
        std::string text;
        struct Case
        {
            LtNat32 width, height, depth;
        };
        // The cases are too wide, within the limit of 4096 on both sides, too high, and too wide
        // but with 32 bits, which is expected to be left alone.
        for (const Case &c :
             {Case{5000, 3000, 24}, Case{4000, 3000, 24}, Case{3000, 5000, 24}, Case{5000, 3000, 32}}) {
            LtImage source = Pattern(c.width, c.height, c.depth);
            // A null result means that there is no substitute and the source is used as it is.
            LtImage out = substitute(source, 3);
            text += std::to_string(c.width) + "x" + std::to_string(c.height) + ":";
            if (!out) {
                text += " none; ";
            } else {
                auto px = [&](LtNat32 row, LtNat32 col, int k) {
                    return std::to_string(out->data[row * out->stride + col * 3 + k]);
                };
                text += " " + std::to_string(out->width) + "x" + std::to_string(out->height) + "x" +
                        std::to_string(out->depth);
                // Columns 0 and 1 come from one source column each, the
                // last from source columns 4998 and 4999 (0 and 200); a
                // kept side keeps its rows or columns.
                text += " " + px(0, 0, 0) + " " + px(0, 1, 0) + " " + px(0, out->width - 1, 0) + " " +
                        px(out->height - 1, 0, 1) + " " + px(out->height - 1, out->width - 1, 2) + "; ";
                // The substitute goes back through the release callback, while the source remains
                // the test's own and is destroyed separately below.
                release(out);
            }
            LiImageDestroy(source);
        }
        LcOwVistrelElementKitAccess::Terminate();
        return text;
    });
    // In the first image the last row, 2999, is odd and kept, so its second channel is 200. In the
    // third the roles swap: the last column keeps 200 and the last row averages source rows 4998
    // and 4999 to 100.
    EXPECT_EQ(answer, "5000x3000: 4096x3000x24 0 200 100 200 7; 4000x3000: none; "
                      "3000x5000: 3000x4096x24 0 200 200 100 7; 5000x3000: none; ");
}

// A page-out that has nothing to give back.
class NothingToPageOut : public LcUPageOut
{
public:
    int PageOut(LcUPage::Context, LcUPage::Action, int, int, LcUPageOutProgress *) override { return 1; }
};

TEST_F(LcOwVistrelElementKitTest, ASecondOutOfMemoryReportInOneLargeRenderAnswersNothing)
{
    const std::string answer = RunInChild([&] {
        m_folders.Enter();
        if (StartKit() != 0)
            return std::string("no start");
        auto outOfMemory = reinterpret_cast<int (*)()>(LiCallBackGet(kOutOfMemory));
        if (!outOfMemory)
            return std::string("no callback");
        LcOwVistrelElement::StartLargeMemoryRender();
        // No limit is set yet, so the report is answered with 0.
        std::string text = "plenty " + std::to_string(outOfMemory());
        NothingToPageOut nothing;
        LcUPage::AddPageOut(&nothing);
        // Any memory at all is over the limit: every page-out fails.
        LcUPage::SetAllocMemoryLimit(1);
        // The calls stand in separate statements because each one changes what the next answers:
        // the first shortage in a render gives 1, the second 0.
        text += " short " + std::to_string(outOfMemory());
        text += " again " + std::to_string(outOfMemory());
        // The flag is read before the render ends, since ending it clears the flag, as the next
        // reading shows.
        text += " flagged " + std::to_string(LcOwVistrelElement::IsLargeMemoryRenderOutOfMemory());
        LcOwVistrelElement::EndLargeMemoryRender();
        text += " ended " + std::to_string(LcOwVistrelElement::IsLargeMemoryRenderOutOfMemory());
        // A new render starts afresh: its first shortage is answered with 1 again although the
        // limit is still exceeded.
        LcOwVistrelElement::StartLargeMemoryRender();
        text += " next render " + std::to_string(outOfMemory());
        // The object is a local of this function, so it has to be taken off the list before it
        // goes out of scope.
        LcUPage::RemovePageOut(&nothing);
        LcUPage::ClearOutOfMemory();
        LcOwVistrelElementKitAccess::Terminate();
        return text;
    });
    EXPECT_EQ(answer, "plenty 0 short 1 again 0 flagged 1 ended 0 next render 1");
}

} // namespace

namespace
{

TEST_F(LcOwVistrelElementKitTest, FreeListsTheKitStillHoldsAfterTerminateAreReported)
{
    struct Case
    {
        int managed;
        const char *expected;
    };
    const Case cases[] = {
        // The kit destroys the list it kept at its termination; the record
        // it never gave back is reported.
        {1, "0; 1 records still allocated on KIVO free lists after terminate; "},
        // Without the module's memory management nothing is counted.
        {0, "0; "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.managed);
        const std::string answer = RunInChild([&] {
            m_folders.Enter();
            // Written before StartKit, so that the start already finds the choice.
            LcUSysRegistry::SetBoolean("Vistrel", "Tarnwick Memory Management", c.managed, 1);
            ComponentPosts warnings(LcOwVistrelElement::GetComponent(), {LcUError::eWARNING});
            std::string text = std::to_string(StartKit()) + "; ";
            // A list made and given back, and one left with a record in it.
            RlFreeList *done = LiFreeListCreate(0x170001, 24);
            // This record is returned and its list destroyed, so the pair adds nothing to the
            // count reported at the end.
            void *record = LiFreeListAllocate(done);
            LiFreeListDeallocate(done, record);
            LiFreeListDestroy(done);
            RlFreeList *kept = LiFreeListCreateVariable(0x170001, 40, 16);
            // The record is not given back and its list is not destroyed here, so one record is
            // outstanding when the kit terminates.
            LiFreeListAllocate(kept);
            LcOwVistrelElementKitAccess::Terminate();
            for (const std::string &w : warnings.texts)
                text += w.substr(2) + "; ";
            return text;
        });
        EXPECT_EQ(answer, c.expected);
    }
}

} // namespace

namespace
{

// The kit allocates from its free lists on its worker threads too: the
// module's counts stay exact however the threads interleave.
TEST_F(LcOwVistrelElementKitTest, FreeListCountsStayExactWhenSixteenThreadsAllocate)
{
    const std::string answer = RunInChild([&] {
        m_folders.Enter();
        ComponentPosts warnings(LcOwVistrelElement::GetComponent(), {LcUError::eWARNING});
        std::string text = std::to_string(StartKit()) + "; ";
        // That makes 320000 pairs of allocating and giving back, spread over 16 threads.
        constexpr int kThreads = 16, kRounds = 20000;
        std::vector<RlFreeList *> lists;
        // Each thread has a list to itself, so the threads meet only in what lies behind the
        // lists, such as the module's counts.
        for (int i = 0; i < kThreads; ++i)
            lists.push_back(LiFreeListCreate(0x170001, 32));
        std::vector<std::thread> threads;
        // The pointer is captured by value, because the loop variable is gone by the time a thread
        // may run.
        for (RlFreeList *list : lists)
            threads.emplace_back([list] {
                for (int r = 0; r < kRounds; ++r)
                    LiFreeListDeallocate(list, LiFreeListAllocate(list));
            });
        // All threads must have finished before the lists they work on are destroyed.
        for (std::thread &t : threads)
            t.join();
        for (RlFreeList *list : lists)
            LiFreeListDestroy(list);
        // Every record has been given back, so a count that lost an update on the way would show
        // up here as a warning about records still allocated.
        LcOwVistrelElementKitAccess::Terminate();
        for (const std::string &w : warnings.texts)
            text += w.substr(2) + "; ";
        return text;
    });
    EXPECT_EQ(answer, "0; ");
}

} // namespace
