// Model cache files on real files: the cache name of a model, a cache
// written beside its model with its record, which holds while the model
// keeps its name, time and size, the plug-in its version and the plug-in
// accepts its own data; a cache not newer than its model, a rejected load
// status, a damaged or truncated cache, and a published document without a
// record are never taken.
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../document/TkdTestBoxes.h"
#include "../document/TkdTestFiles.h"
#include "../kernel/KernelDocumentTest.h"
#include "TkTestFuzzSeeds.h"
#include "cache/LcOpAutoCache.h"
#include "cache/LcOpCacheData.h"
#include "cache/LcOpSceneValidData.h"
#include "document/LcOpTkdDocument.h"
#include "document/LcOpTkdWriter.h"
#include "plugin/LcOpScenePlugin.h"
#include "plugindb/LcOpDB.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"

namespace
{

std::u16string Wide(const std::string &s)
{
    return std::u16string(s.begin(), s.end());
}

const unsigned short *W(const std::u16string &s)
{
    return reinterpret_cast<const unsigned short *>(s.c_str());
}

std::u16string U16(const LcUWideString &s)
{
    std::u16string out;
    for (const unsigned short *c = s.GetString(); c && *c; ++c)
        out.push_back((char16_t)*c);
    return out;
}

// A reader of a slow outside format that keeps one number of its own in
// the cache and accepts it back only when told to.
class SlowReader : public LcOpScenePlugin
{
public:
    static constexpr int kOwnData = 4711;
    SlowReader() : LcOpScenePlugin(eCAP_LOAD, "tkslowreader", 3) {}
    int m_accept = 1;
    int m_read_back = 0;
    int ICanSaveAutoCacheData(LcOpScene *) override { return 1; }
    int ISaveAutoCacheData(LcUWriteStream *stream, LcOpScene *) override
    {
        stream->WriteInt32(kOwnData);
        return 1;
    }
    int ILoadAutoCacheData(LcUReadStream *stream, const LcOpCacheData *) override
    {
        m_read_back = stream->ReadInt32();
        return m_accept && m_read_back == kOwnData && !stream->IsError();
    }
};

void SetTime(const std::string &path, long seconds)
{
    struct timeval times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(utimes(path.c_str(), times), 0);
}

std::vector<unsigned char> Bytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

constexpr long kModelTime = 1700000000;

class AutoCache : public KernelDocumentTest
{
protected:
    AutoCache() : KernelDocumentTest("tk-auto-cache") {}

    void SetUp() override
    {
        KernelDocumentTest::SetUp();
        if (HasFatalFailure())
            return;
        m_reader = new SlowReader;
        ASSERT_EQ(LcOpDB::LoadPlugin(m_reader, LcOpDB::eLOAD_DEFAULT), 1);
        m_model = Put("plant.dgn", {'d', 'g', 'n', 1, 2, 3});
        SetTime(m_model, kModelTime);
        m_description.SetPluginName(m_reader->GetName());
        m_description.UpdateResolvedData(m_reader);
    }
    void TearDown() override
    {
        LcOpAutoCache::SetWriteAutoCache(1);
        KernelDocumentTest::TearDown();
    }

    std::string Put(const std::string &name, const std::vector<unsigned char> &bytes)
    {
        std::string path = Path(name);
        PutFile(path, bytes);
        return path;
    }

    // Writes the model's cache (named after the model unless cache is
    // given), newer than the model; the writer's status.
    int WriteCache(const std::string &model, const std::string &cache = "", int loadStatus = 0)
    {
        LcOpTkdDocument doc;
        EXPECT_EQ(TkdFillBoxes(&doc, 2, 1), 1);
        std::string target = cache.empty() ? model.substr(0, model.rfind('.')) + ".tkc" : cache;
        m_files.push_back(target);
        int status =
            LcOpAutoCache::WriteAutoCache(W(Wide(model)), cache.empty() ? nullptr : W(Wide(cache)), &doc,
                                          m_description, loadStatus, m_reader, nullptr, nullptr);
        if (access(target.c_str(), F_OK) == 0)
            SetTime(target, kModelTime + 10);
        return status;
    }

    int Valid(const std::string &model) { return LcOpAutoCache::IsCacheValid(W(Wide(model)), nullptr); }

    std::string m_model;
    SlowReader *m_reader = nullptr;
    LcOpSceneValidData m_description;
};

TEST(AutoCacheName, ExtensionIsReplacedAndACacheHasNone)
{
    const struct
    {
        const char16_t *m_path;
        const char16_t *m_cache;
    } cases[] = {
        {u"/m/plant.dgn", u"/m/plant.tkc"},
        {u"/m/plant.tkc", u""},
        {u"/m/plant", u"/m/plant.tkc"},
        {u"/m.d/plant", u"/m.d/plant.tkc"},
        {u"C:\\m\\plant.dgn", u"C:\\m\\plant.tkc"},
        {u"", u""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(U16(LcOpAutoCache::GetCacheFilename(W(c.m_path))), std::u16string(c.m_cache))
            << std::string(c.m_path, c.m_path + std::char_traits<char16_t>::length(c.m_path));
}

TEST_F(AutoCache, CacheHoldsWhileTheModelIsUnchanged)
{
    ASSERT_EQ(WriteCache(m_model), LcOpAutoCache::kWritten);
    const std::string cache = m_folder + "/plant.tkc";
    EXPECT_EQ(Valid(m_model), 1);
    EXPECT_EQ(m_reader->m_read_back, SlowReader::kOwnData);

    // The record as written.
    LcOpCacheData data;
    LcOpCacheRecordReadChunk::Context context;
    ASSERT_EQ(LcOpAutoCache::ReadRecord(W(Wide(cache)), context, &data), 1);
    EXPECT_EQ(data.GetCacheVersion(), LcOpCacheData::kCurrentCacheVersion);
    EXPECT_EQ(U16(data.GetSourceFilename()), Wide(m_model));
    EXPECT_EQ(data.GetSourceTime(), kModelTime);
    EXPECT_EQ(data.GetSourceSize(), 6u);
    EXPECT_EQ(data.GetLoadStatus(), 0);
    EXPECT_EQ(data.HasPluginData(), 1);
    EXPECT_EQ(data.IsPluginFound(), 1);
    EXPECT_EQ(data.IsValid(), 1) << "opened directly, the recorded model is checked";

    // The plug-in refusing its own data refuses the cache.
    m_reader->m_accept = 0;
    EXPECT_EQ(Valid(m_model), 0);
    m_reader->m_accept = 1;

    // A newer model, then one of another size at the old time.
    SetTime(m_model, kModelTime + 20);
    EXPECT_EQ(Valid(m_model), 0);
    PutFile(m_model, {'d', 'g', 'n', 1, 2, 3, 4});
    SetTime(m_model, kModelTime);
    EXPECT_EQ(Valid(m_model), 0);
    PutFile(m_model, {'d', 'g', 'n', 1, 2, 3});
    SetTime(m_model, kModelTime);
    EXPECT_EQ(Valid(m_model), 1);

    // A model of another name does not take this cache.
    const std::string other = Put("other.dgn", {'d', 'g', 'n', 1, 2, 3});
    SetTime(other, kModelTime);
    EXPECT_EQ(LcOpAutoCache::IsCacheValid(W(Wide(other)), W(Wide(cache))), 0);
}

TEST_F(AutoCache, CacheMovedWithItsModelIsStillTaken)
{
    ASSERT_EQ(WriteCache(m_model), LcOpAutoCache::kWritten);
    const std::string moved = m_folder + "/moved";
    ASSERT_EQ(mkdir(moved.c_str(), 0700), 0);
    m_files.insert(m_files.begin(), moved);
    const std::string model = Put("moved/plant.dgn", Bytes(m_model));
    SetTime(model, kModelTime);
    const std::string cache = Put("moved/plant.tkc", Bytes(m_folder + "/plant.tkc"));
    SetTime(cache, kModelTime + 10);
    EXPECT_EQ(Valid(model), 1);
}

TEST_F(AutoCache, UnknownPluginRejectedStatusAndSwitchOffAreNeverTaken)
{
    // A description naming a plug-in that is not installed: read, never
    // valid.
    m_description.SetPluginName("tknotinstalled");
    ASSERT_EQ(WriteCache(m_model), LcOpAutoCache::kWritten);
    const std::string cache = m_folder + "/plant.tkc";
    LcOpCacheData data;
    LcOpCacheRecordReadChunk::Context context;
    EXPECT_EQ(LcOpAutoCache::ReadRecord(W(Wide(cache)), context, &data), 1);
    EXPECT_EQ(data.IsPluginFound(), 0);
    EXPECT_EQ(data.IsValid(), 0);
    m_description.SetPluginName(m_reader->GetName());

    // A load status with a bit of the reject mask.
    ASSERT_EQ(WriteCache(m_model, "", 0x10000), LcOpAutoCache::kWritten);
    context.m_reject_mask = 0x10000;
    EXPECT_EQ(LcOpAutoCache::ReadRecord(W(Wide(cache)), context, &data), 0);
    EXPECT_EQ(data.IsValid(), 0);
    context.m_reject_mask = 0;
    EXPECT_EQ(LcOpAutoCache::ReadRecord(W(Wide(cache)), context, &data), 1);
    EXPECT_EQ(data.GetLoadStatus(), 0x10000);

    // Writing switched off writes nothing; a cache file has no cache.
    unlink(cache.c_str());
    LcOpAutoCache::SetWriteAutoCache(0);
    EXPECT_EQ(WriteCache(m_model), LcOpAutoCache::kNothingWritten);
    EXPECT_NE(access(cache.c_str(), F_OK), 0);
    LcOpAutoCache::SetWriteAutoCache(1);
    LcOpTkdDocument doc;
    EXPECT_EQ(LcOpAutoCache::WriteAutoCache(W(Wide(cache)), nullptr, &doc, m_description, 0, m_reader,
                                            nullptr, nullptr),
              LcOpAutoCache::kNothingWritten);
}

TEST_F(AutoCache, DamagedTruncatedOrPlainDocumentsAreNotCaches)
{
    ASSERT_EQ(WriteCache(m_model), LcOpAutoCache::kWritten);
    const std::string cache = m_folder + "/plant.tkc";
    const std::vector<unsigned char> whole = Bytes(cache);
    ASSERT_GT(whole.size(), 64u);

    // Every cut through the header and the record, and a few further on.
    std::vector<size_t> cuts;
    for (size_t n = 0; n < 400 && n < whole.size(); n += 7)
        cuts.push_back(n);
    cuts.push_back(whole.size() / 2);
    cuts.push_back(whole.size() - 1);
    for (size_t n : cuts) {
        PutFile(cache, std::vector<unsigned char>(whole.begin(), whole.begin() + (long)n));
        SetTime(cache, kModelTime + 10);
        EXPECT_EQ(Valid(m_model), 0) << "cut at " << n;
    }
    // Flipped bytes are refused or still describe the same model; never a
    // crash.
    for (size_t at = 0; at < 400 && at < whole.size(); at += 5) {
        std::vector<unsigned char> damaged = whole;
        damaged[at] ^= 0x5A;
        PutFile(cache, damaged);
        SetTime(cache, kModelTime + 10);
        LcOpCacheData data;
        LcOpCacheRecordReadChunk::Context context;
        LcOpAutoCache::ReadRecord(W(Wide(cache)), context, &data);
        if (data.IsValid()) {
            EXPECT_EQ(U16(data.GetSourceFilename()), Wide(m_model));
        }
    }

    // A published document without a record.
    LcOpTkdDocument doc;
    ASSERT_EQ(TkdFillBoxes(&doc, 1, 1), 1);
    LcOpTkdWriter writer;
    writer.SetReadSettings(0);
    ASSERT_EQ(writer.Save(W(Wide(cache)), &doc, nullptr), LcOpTkdWriter::eSAVED);
    SetTime(cache, kModelTime + 10);
    EXPECT_EQ(Valid(m_model), 0);

    // A FIFO of the cache's name is refused at once instead of blocking the
    // read until something writes into it.
    ASSERT_EQ(unlink(cache.c_str()), 0);
    ASSERT_EQ(mkfifo(cache.c_str(), 0600), 0);
    SetTime(cache, kModelTime + 10);
    EXPECT_EQ(Valid(m_model), 0);
    LcOpCacheData data;
    LcOpCacheRecordReadChunk::Context context;
    EXPECT_EQ(LcOpAutoCache::ReadRecord(W(Wide(cache)), context, &data), 0);
}

TEST_F(AutoCache, FuzzSeedIsTheWritersCacheAndItsCutsAreRefused)
{
    // A cache of a model that is not there records no path, time or size,
    // so the seed is the same on every run.
    const std::string cache = m_folder + "/seed.tkc";
    m_files.push_back(cache);
    LcOpTkdDocument doc;
    ASSERT_EQ(TkdFillBoxes(&doc, 1, 1), 1);
    ASSERT_EQ(LcOpAutoCache::WriteAutoCache(W(u"/nonexistent/plant.dgn"), W(Wide(cache)), &doc, m_description,
                                            0, m_reader, nullptr, nullptr),
              LcOpAutoCache::kWritten);
    const std::vector<unsigned char> written = Bytes(cache);
    const std::vector<unsigned char> stored =
        TkTestSeedBytes(TkTestFuzzCorpus("FuzzAutoCacheRead") + "cache-record", written);
    EXPECT_EQ(stored, written) << "rewrite with TK_WRITE_FUZZ_SEEDS=1";

    LcOpCacheData data;
    LcOpCacheRecordReadChunk::Context context;
    ASSERT_EQ(LcOpAutoCache::ReadRecord(W(Wide(cache)), context, &data), 1);
    EXPECT_EQ(data.GetSourceFilename().IsEmpty(), 1);
    EXPECT_EQ(data.GetSourceSize(), 0u);
    EXPECT_EQ(data.IsValid(), 0) << "no model to check it against";
    for (size_t cut = 0; cut < written.size(); cut += 3) {
        PutFile(cache, std::vector<unsigned char>(written.begin(), written.begin() + (long)cut));
        EXPECT_EQ(LcOpAutoCache::ReadRecord(W(Wide(cache)), context, &data), 0) << "cut at " << cut;
    }
}

} // namespace
