// Model caches in the kernel's loading, on real files: a model read through
// an outside plug-in is written as a ".tkc" cache beside it and converted
// to a native scene; the next load reads the cache instead of calling the
// plug-in, until the model file, the plug-in's own data or the switches say
// otherwise. A cache opened directly stands for the model it recorded; a
// damaged cache is passed over in silence; remote names have no cache.
#include <dirent.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "BoxReaderPlugin.h"
#include "KernelDocumentTest.h"
#include "cache/LcOpAutoCache.h"
#include "cache/LcOpCacheData.h"
#include "docplugin/LcOpSceneQel.h"
#include "kernel/LcOpKernel.h"
#include "model/LcOpModel.h"
#include "partition/LcOaPartition.h"
#include "plugindb/LcOpDB.h"
#include "progress/LcOpDummyProgress.h"
#include "scene/LcOpScene.h"
#include "scene/LcOpTarnwickScene.h"

namespace
{

// Each byte becomes one UTF-16 unit with no decoding, so only ASCII text comes through unchanged.
std::u16string Wide(const std::string &s)
{
    return std::u16string(s.begin(), s.end());
}

// The result borrows the string's buffer. In W(Wide(x)) the temporary lives until the end of the
// full expression, long enough for the call it is passed to, but the pointer must not be stored
// for later use.
const unsigned short *W(const std::u16string &s)
{
    return reinterpret_cast<const unsigned short *>(s.c_str());
}

// Keeps the low byte of each unit, the reverse of Wide for ASCII. A null pointer gives an empty
// string, so a missing name shows up as a failed comparison and not as a crash.
std::string Narrow(const unsigned short *text)
{
    std::string s;
    for (; text && *text; ++text)
        s.push_back((char)*text);
    return s;
}

// Sets access and modification time to a whole second. The assertion returns from this helper
// only; the calling test goes on.
void SetTime(const std::string &path, long seconds)
{
    struct timeval times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(utimes(path.c_str(), times), 0);
}

// A missing file gives -1, which is below kOld, so a comparison with kOld fails for it as well.
long TimeOf(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? (long)st.st_mtime : -1;
}

// True for a directory too, not only for a regular file.
int Exists(const std::string &path)
{
    return access(path.c_str(), F_OK) == 0;
}

// Records each error code in order, so a test can check both that a load was silent and how many
// errors it reported.
class ReportingProgress : public LcOpDummyProgress
{
public:
    int ProgressError(int code, const unsigned short *, int) override
    {
        m_codes.push_back(code);
        return 1;
    }
    std::vector<int> m_codes;
};

// Far enough in the past that kOld + 1, + 2 and + 100 are all still older than a file written
// during the run.
constexpr long kOld = 1600000000;

class KernelAutoCache : public KernelDocumentTest
{
protected:
    KernelAutoCache() : KernelDocumentTest("tk-kernel-cache") {}

    void SetUp() override
    {
        KernelDocumentTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it has to be
        // checked here before files and plug-ins are set up.
        if (HasFatalFailure())
            return;
        // The fixture never deletes the reader. It keeps the pointer to read the counters and to
        // change how the reader answers.
        m_reader = new BoxReaderPlugin;
        ASSERT_EQ(LcOpDB::LoadPlugin(m_reader, LcOpDB::eLOAD_DEFAULT), 1);
        m_model = Path("pumps.tkbox");
        m_cache = Path("pumps.tkc");
        WriteModel(5, 2);
    }
    void TearDown() override
    {
        // The switches are static and outlive the fixture. Restoring them here keeps a test that
        // switched one off, or stopped early, from affecting the next.
        LcOpAutoCache::SetReadAutoCache(1);
        LcOpAutoCache::SetWriteAutoCache(1);
        KernelDocumentTest::TearDown();
    }

    // The model file with boxes boxes in groups groups, made long ago so
    // that a cache written now is newer.
    void WriteModel(int boxes, int groups)
    {
        BoxReaderPlugin::WriteModel(m_model, boxes, groups);
        SetTime(m_model, kOld);
    }

    // Loads name into kernel; the triangles of the review.
    unsigned Load(LcOpKernel *kernel, const std::string &name, ReportingProgress *progress = nullptr)
    {
        // EXPECT is used because ASSERT needs a function returning void. After a failed load
        // without a partition the result is 0, which fails the caller's triangle count too.
        EXPECT_EQ(kernel->LoadFile(W(Wide(name)), progress), 0) << name;
        EXPECT_EQ(kernel->GetFileCount(), 1);
        return kernel->GetPartition() ? kernel->GetPartition()->GetNumTris() : 0;
    }

    // The entries of the test's folder.
    int FolderEntries()
    {
        int count = 0;
        if (DIR *dir = opendir(m_folder.c_str())) {
            // Names starting with a dot are skipped, which leaves out "." and "..". Each other
            // entry adds 1; a folder that cannot be opened counts as 0.
            while (dirent *entry = readdir(dir))
                count += entry->d_name[0] != '.';
            closedir(dir);
        }
        return count;
    }

    BoxReaderPlugin *m_reader = nullptr;
    std::string m_model;
    std::string m_cache;
};

TEST_F(KernelAutoCache, AModelIsCachedOnceAndTheNextLoadReadsTheCache)
{
    {
        LcOpKernel kernel;
        ReportingProgress progress;
        // 5 boxes in each of 2 groups, at 12 triangles a box (two for each of six faces), make
        // 120.
        EXPECT_EQ(Load(&kernel, m_model, &progress), 5u * 2u * 12u);
        EXPECT_TRUE(progress.m_codes.empty());
        EXPECT_EQ(m_reader->m_loads, 1);
        ASSERT_TRUE(Exists(m_cache));
        // The review holds a native scene over the model's partition.
        LcOpModel *model = kernel.GetModel(0);
        EXPECT_EQ(model->IsNative(), 1);
        EXPECT_EQ(model->IsFromCache(), 1);
        ASSERT_NE(model->GetScene(), nullptr);
        EXPECT_EQ(model->GetScene()->IsTarnwickScene(), 1);
        EXPECT_EQ(model->GetScene()->GetPartition(), model->GetPartition());
        EXPECT_EQ(Narrow(model->GetFilename().GetString()), m_model);
        EXPECT_STREQ(model->GetPluginName().GetString(), "tkboxreader");
    }
    // Later than the model, so that its modification time counts.
    ASSERT_GT(TimeOf(m_cache), kOld);

    LcOpKernel kernel;
    ReportingProgress progress;
    EXPECT_EQ(Load(&kernel, m_model, &progress), 5u * 2u * 12u);
    EXPECT_TRUE(progress.m_codes.empty());
    // The count stays at 1 from the first kernel, which is gone by now, so this scene can only
    // have come from the file.
    EXPECT_EQ(m_reader->m_loads, 1) << "the cache stands in for the plug-in";
    // The plug-in is still consulted on a cache hit: the data it stored in the cache is handed
    // back to it.
    EXPECT_EQ(m_reader->m_cache_data_read, BoxReaderPlugin::kOwnData);
    LcOpModel *model = kernel.GetModel(0);
    EXPECT_EQ(model->IsFromCache(), 1);
    EXPECT_EQ(model->IsNative(), 1);
    EXPECT_EQ(Narrow(model->GetFilename().GetString()), m_model);
    EXPECT_EQ(Narrow(kernel.GetCurrentFilename()), m_model);
    EXPECT_STREQ(model->GetPluginName().GetString(), "tkboxreader");
    EXPECT_STREQ(model->GetValidData().GetPluginName(), "tkboxreader");
    EXPECT_EQ(kernel.IsModified(), 0);
}

TEST_F(KernelAutoCache, ACacheThatNoLongerHoldsIsPassedOverAndRewritten)
{
    {
        LcOpKernel kernel;
        Load(&kernel, m_model);
    }
    ASSERT_EQ(m_reader->m_loads, 1);

    // Each change makes the next load call the plug-in again, which writes
    // a cache that holds once more.
    const struct
    {
        // The changes run in this order and build on each other: the first leaves 3 boxes in 2
        // groups, so all four loads expect 72 triangles.
        const char *m_change;
        std::function<void()> m_make;
    } changes[] = {
        {"content and time",
         [&] {
             WriteModel(3, 2);
             // WriteModel puts the time back to kOld, so it has to be moved afterwards. The model
             // stays older than the cache even so; a reload is expected because its time differs,
             // not because it is newer.
             SetTime(m_model, kOld + 1);
         }},
        {"time only", [&] { SetTime(m_model, kOld + 2); }},
        {"own data refused", [&] { m_reader->m_accept_cache = 0; }},
        {"reading switched off", [&] { LcOpAutoCache::SetReadAutoCache(0); }},
    };
    int loads = 1;
    for (const auto &c : changes) {
        c.m_make();
        LcOpKernel kernel;
        ReportingProgress progress;
        EXPECT_EQ(Load(&kernel, m_model, &progress), 3u * 2u * 12u) << c.m_change;
        EXPECT_TRUE(progress.m_codes.empty()) << c.m_change;
        // Starting from 1, the count goes to 2, 3, 4 and 5, one plug-in call for each change.
        EXPECT_EQ(m_reader->m_loads, ++loads) << c.m_change;
        // Refusal and switch are put back after each round, so that the next round tests its own
        // change alone.
        m_reader->m_accept_cache = 1;
        LcOpAutoCache::SetReadAutoCache(1);
    }

    // The cache written last holds for the model as it is now.
    LcOpKernel kernel;
    EXPECT_EQ(Load(&kernel, m_model), 3u * 2u * 12u);
    EXPECT_EQ(m_reader->m_loads, loads);
}

TEST_F(KernelAutoCache, NoCacheIsWrittenWhenSwitchedOffForbiddenOrImpossible)
{
    LcOpAutoCache::SetWriteAutoCache(0);
    {
        LcOpKernel kernel;
        EXPECT_EQ(Load(&kernel, m_model), 5u * 2u * 12u);
        EXPECT_FALSE(Exists(m_cache));
        EXPECT_EQ(kernel.GetModel(0)->IsNative(), 1) << "converted all the same";
        EXPECT_EQ(kernel.GetModel(0)->IsFromCache(), 0);
    }
    LcOpAutoCache::SetWriteAutoCache(1);

    // A cache that cannot be written is no failure of the load.
    ASSERT_EQ(mkdir(m_cache.c_str(), 0700), 0);
    {
        // A directory now has the cache's name, so no file can be put in its place.
        LcOpKernel kernel;
        ReportingProgress progress;
        EXPECT_EQ(Load(&kernel, m_model, &progress), 5u * 2u * 12u);
        EXPECT_TRUE(progress.m_codes.empty());
        EXPECT_EQ(kernel.GetModel(0)->IsNative(), 1);
    }
    // The two entries are the model and the directory that blocks the cache.
    EXPECT_EQ(FolderEntries(), 2) << "no temporary file is left behind";
    ASSERT_EQ(rmdir(m_cache.c_str()), 0);

    auto *uncached = new BoxReaderPlugin(LcOpPlugin::eCAP_LOAD | LcOpPlugin::eCAP_DONT_CACHE);
    // The first reader is released and its pointer cleared before the new one is registered, so
    // that nothing reaches the old one and the model goes to the reader that forbids caching.
    LcOpDB::ReleasePlugins();
    m_reader = nullptr;
    LcOpDB::LoadPlugins(nullptr, 0);
    ASSERT_EQ(LcOpDB::LoadPlugin(uncached, LcOpDB::eLOAD_DEFAULT), 1);
    // Two loads are needed: a cache wrongly written by the first would be read by the second, and
    // the count would stop at 1.
    for (int i = 0; i < 2; ++i) {
        LcOpKernel kernel;
        EXPECT_EQ(Load(&kernel, m_model), 5u * 2u * 12u);
        EXPECT_FALSE(Exists(m_cache));
    }
    EXPECT_EQ(uncached->m_loads, 2);
}

TEST_F(KernelAutoCache, ACacheOpenedDirectlyStandsForTheModelItRecorded)
{
    {
        LcOpKernel kernel;
        Load(&kernel, m_model);
    }
    LcOpKernel kernel;
    ReportingProgress progress;
    EXPECT_EQ(Load(&kernel, m_cache, &progress), 5u * 2u * 12u);
    EXPECT_TRUE(progress.m_codes.empty());
    EXPECT_EQ(m_reader->m_loads, 1);
    LcOpModel *model = kernel.GetModel(0);
    EXPECT_EQ(Narrow(model->GetFilename().GetString()), m_model);
    EXPECT_EQ(Narrow(kernel.GetCurrentFilename()), m_cache) << "the file the user opened";
    EXPECT_EQ(model->IsFromCache(), 1);
    // The plug-in named here is the cache's own reader; loading through the model's name gives
    // "tkboxreader" instead.
    EXPECT_STREQ(model->GetPluginName().GetString(), "LcOpTkcPlugin");
}

TEST_F(KernelAutoCache, DamagedCachesAreSilentBesideTheirModelAndReportedWhenOpened)
{
    {
        LcOpKernel kernel;
        Load(&kernel, m_model);
    }
    std::ifstream in(m_cache, std::ios::binary);
    const std::vector<char> good((std::istreambuf_iterator<char>(in)), {});
    // Ensures that the cut at 40 bytes lies inside the file and really shortens it.
    ASSERT_GT(good.size(), 64u);

    const struct
    {
        const char *m_what;
        std::vector<char> m_bytes;
    } cases[] = {
        {"garbage", std::vector<char>(200, 'x')},
        {"cut in half", std::vector<char>(good.begin(), good.begin() + (long)good.size() / 2)},
        {"cut after the header", std::vector<char>(good.begin(), good.begin() + 40)},
        {"empty", {}},
    };
    int loads = m_reader->m_loads;
    for (const auto &c : cases) {
        {
            // The inner scope closes the stream, so the bytes are on disk before the time is set;
            // a later flush would change the time again.
            std::ofstream out(m_cache, std::ios::binary | std::ios::trunc);
            out.write(c.m_bytes.data(), (std::streamsize)c.m_bytes.size());
        }
        // 100 seconds newer than the model, so the damage and not the age is what makes the cache
        // unusable.
        SetTime(m_cache, kOld + 100);
        {
            LcOpKernel kernel;
            ReportingProgress opened;
            // Opened by its own name, the cache has no model load to fall back on: the load fails
            // with one error, no file is added and the plug-in is not called.
            EXPECT_NE(kernel.LoadFile(W(Wide(m_cache)), &opened), 0) << c.m_what;
            ASSERT_EQ(opened.m_codes.size(), 1u) << c.m_what;
            EXPECT_NE(opened.m_codes[0] & LcOpAutoCache::kFailureBits, 0) << c.m_what;
            EXPECT_EQ(kernel.GetFileCount(), 0) << c.m_what;
            EXPECT_EQ(m_reader->m_loads, loads) << c.m_what;
        }
        SetTime(m_cache, kOld + 100);
        LcOpKernel kernel;
        ReportingProgress progress;
        EXPECT_EQ(Load(&kernel, m_model, &progress), 5u * 2u * 12u) << c.m_what;
        EXPECT_TRUE(progress.m_codes.empty()) << c.m_what;
        // Loaded through the model, the same damage costs one plug-in call and no error, so the
        // count rises by one per case.
        EXPECT_EQ(m_reader->m_loads, ++loads) << c.m_what;
    }
}

TEST_F(KernelAutoCache, RemoteNamesHaveNoCache)
{
    const struct
    {
        const char16_t *m_name;
    } names[] = {{u"http://127.0.0.1:9/plant/pumps.tkbox"}, {u"https://example.invalid/pumps.tkbox"}};
    for (const auto &n : names) {
        LcOpKernel kernel;
        LcOpTarnwickScene *scene = nullptr;
        EXPECT_EQ(LcOpAutoCache::ReadAutoCache(W(n.m_name), nullptr, m_reader, &kernel, &scene, 0),
                  LcOpAutoCache::kNoCache);
        EXPECT_EQ(scene, nullptr);
        // A loaded scene offered for a remote model is left as it was.
        LcOpScene *loaded = m_reader->CreateScene(&kernel);
        ASSERT_EQ(m_reader->Load(loaded, LcUWideString(W(Wide(m_model))), nullptr), 0);
        LcOpScene *kept = loaded;
        // The scene is passed by address because a write may replace it, as WriteTarnwickData does
        // below. The saved pointer shows that it was not exchanged here.
        EXPECT_EQ(LcOpAutoCache::WriteAutoCache(W(n.m_name), nullptr, nullptr, &loaded),
                  LcOpAutoCache::kNothingWritten);
        EXPECT_EQ(loaded, kept);
        delete loaded;
    }
    EXPECT_EQ(LcOpAutoCache::IsLocalName(W(u"/plant/pumps.tkbox")), 1);
}

TEST_F(KernelAutoCache, AnyLoadedSceneSavesAsAPublishedDocument)
{
    LcOpKernel kernel;
    LcOpScene *scene = m_reader->CreateScene(&kernel);
    ASSERT_EQ(m_reader->Load(scene, LcUWideString(W(Wide(m_model))), nullptr), 0);
    LcOaPartition *partition = scene->GetPartition();
    const std::string target = Path("pumps-saved.tkd");
    // On success the pointer refers to the native scene, which takes over the same partition
    // object; the test deletes that scene.
    EXPECT_EQ(LcOpAutoCache::WriteTarnwickData(W(Wide(target)), nullptr, &scene), 0);
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->IsTarnwickScene(), 1);
    EXPECT_EQ(scene->GetPartition(), partition);
    delete scene;

    LcOpKernel reader;
    EXPECT_EQ(Load(&reader, target), 5u * 2u * 12u);
    // The one call is the direct load above, so the saved document was read without the plug-in.
    EXPECT_EQ(m_reader->m_loads, 1);
}

} // namespace
