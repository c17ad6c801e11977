// Cache validity on real files: a record made from a model's references and
// its plug-in holds until a referenced file changes, disappears or appears,
// or the plug-in's version, parameters or the collapse setting change. Also
// the record's stream forms at the versions that changed them, and damaged
// streams.
#include <ftw.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "cache/LcOpCacheData.h"
#include "cache/LcOpCacheParam.h"
#include "cache/LcOpSceneValidData.h"
#include "scene/LcOpScene.h"
#include "scene/SceneTestStreams.h"
#include "scene/TestSceneCreator.h"
#include "string/LcUWideStringBuffer.h"

namespace
{

// Widens one byte to one 16-bit unit and decodes nothing, so the text must be ASCII. That covers
// the temporary folder's path too, since the file names built from it pass through here.
std::u16string W(const std::string &s)
{
    return std::u16string(s.begin(), s.end());
}

// Returns a view into s, not a copy. In a call such as U(W(path)) the temporary string lives until
// the end of the full expression, so the pointer holds for that call but must not be stored in a
// variable.
const unsigned short *U(const std::u16string &s)
{
    return reinterpret_cast<const unsigned short *>(s.c_str());
}

// Owns a fresh directory and deletes it with its contents when it goes out of scope. An empty
// Path() means that the directory could not be made, so a test has to check it before writing
// files.
class TempFolder
{
public:
    TempFolder()
    {
        const char *tmp = std::getenv("TMPDIR");
        // An empty TMPDIR is treated like an unset one. mkdtemp overwrites the six X characters in
        // place, which is why the pattern is a modifiable string and not a literal.
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/zukernel-cache-XXXXXX";
        if (mkdtemp(pattern.data()))
            m_path = pattern;
    }
    ~TempFolder()
    {
        // FTW_DEPTH visits a folder after its contents, so each directory is already empty when
        // remove reaches it. FTW_PHYS keeps the walk from following symbolic links out of the
        // folder.
        if (!m_path.empty())
            nftw(
                m_path.c_str(),
                [](const char *path, const struct stat *, int, struct FTW *) { return std::remove(path); },
                16, FTW_DEPTH | FTW_PHYS);
    }
    const std::string &Path() const { return m_path; }
    std::string Write(const std::string &name, const std::string &contents) const
    {
        std::string path = m_path + "/" + name;
        // Opening truncates a file of the same name, and the temporary stream is closed at the end
        // of this statement. The data is therefore written before a caller sets the time; a write
        // after SetTime would change the time again.
        std::ofstream(path, std::ios::binary) << contents;
        return path;
    }

private:
    std::string m_path;
};

// Sets a file's modification time to seconds since the epoch.
void SetTime(const std::string &path, long seconds)
{
    struct timeval times[2] = {{seconds, 0}, {seconds, 0}};
    utimes(path.c_str(), times);
}

// Starts each test with a valid record: one resolved reference to a 10-byte file with a fixed
// time, and the plug-in "zuptest" at version 7 with two parameters. Tests then change one thing
// and ask Check() for the answer.
class SceneValidDataTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(m_folder.Path().empty());
        // The setting is static, so it is shared by the whole process and not held by the fixture.
        // It has to be 1 before UpdateResolvedData below, because the record is expected to hold
        // 1.
        LcOpScene::SetCollapseCompositeObjects(1);
        m_model = m_folder.Write("plant.obj", "model");
        m_texture = m_folder.Write("steel.png", "0123456789");
        // A fixed time in place of the moment of writing lets the tests compare exact seconds and
        // put the same time back later.
        SetTime(m_texture, 1700000000);
        LcOaData scale, mode;
        scale.SetFloat(2.5);
        mode.SetInt32(3);
        m_plugin.m_parameters = {scale, mode};

        m_valid.SetPluginName("zuptest");
        m_valid.AddXref(new LcOpCacheXref(u16("steel.png"), U(W(m_texture))));
        // Comes after the reference, the parameters and the collapse setting are in place, since
        // the record is compared with those values from here on.
        m_valid.UpdateResolvedData(&m_plugin);
    }
    // Runs after a failed ASSERT as well, so a test that stops while the setting is 0 does not
    // pass that on to the next one.
    void TearDown() override { LcOpScene::SetCollapseCompositeObjects(1); }

    // The pointer leads into one static buffer that the next call overwrites. Use it at once, and
    // not twice within one expression.
    static const unsigned short *u16(const char *text)
    {
        static std::u16string keep;
        keep = W(text);
        return U(keep);
    }
    // Gives the same path twice, the case of a model that has not moved.
    // ResolveFollowsMovedDocument passes an old and a new path to Resolve instead.
    int Check() { return m_valid.CheckResolvedValid(U(W(m_model)), U(W(m_model)), &m_plugin); }

    TempFolder m_folder;
    std::string m_model;
    std::string m_texture;
    TestSceneCreator m_plugin{"zuptest", 7};
    LcOpSceneValidData m_valid;
};

TEST_F(SceneValidDataTest, RecordTakesFileDataAndPluginSettings)
{
    ASSERT_EQ(m_valid.GetNumXrefs(), 1);
    EXPECT_EQ(m_valid.GetXref(0)->GetTime(), 1700000000);
    EXPECT_EQ(m_valid.GetXref(0)->GetSize(), 10u);
    EXPECT_EQ(m_valid.GetPluginVersion(), 7);
    EXPECT_EQ(m_valid.GetCollapseCompositeObjects(), 1);
    ASSERT_EQ(m_valid.GetNumValues(), 2);
    EXPECT_EQ(m_valid.GetValue(0).GetFloat(), 2.5);
    EXPECT_EQ(m_valid.GetValue(1).GetInt32(), 3);
    EXPECT_STREQ(m_valid.GetPluginName(), "zuptest");
    EXPECT_EQ(Check(), LcOpSceneValidData::eVALID);
    // Every reference taken on the plug-in during the check was given back.
    EXPECT_EQ(m_plugin.m_refs, 0);
}

TEST_F(SceneValidDataTest, ChangedReferencedFileMakesCacheStale)
{
    struct Case
    {
        const char *what;
        void (*change)(const std::string &path);
    };
    // "older" shows that times are compared for equality, not for being newer than the record.
    // "longer, same time" puts the time back after appending, so the size alone, 11 instead of 10,
    // has to give the change away.
    const Case cases[] = {
        {"older", [](const std::string &p) { SetTime(p, 1600000000); }},
        {"newer", [](const std::string &p) { SetTime(p, 1700000001); }},
        {"longer, same time",
         [](const std::string &p) {
             std::ofstream(p, std::ios::binary | std::ios::app) << "x";
             SetTime(p, 1700000000);
         }},
        {"removed", [](const std::string &p) { std::remove(p.c_str()); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Undoes the previous case: the file may be longer or gone. Writing also sets the current
        // time, so SetTime must follow, and the ASSERT proves the start is valid again before the
        // next change.
        m_folder.Write("steel.png", "0123456789");
        SetTime(m_texture, 1700000000);
        ASSERT_EQ(Check(), LcOpSceneValidData::eVALID);
        c.change(m_texture);
        EXPECT_EQ(Check(), LcOpSceneValidData::eFILES_CHANGED);
    }
}

TEST_F(SceneValidDataTest, ChangedPluginGivesMiddleAnswer)
{
    // Each step below changes one setting and restores it before the next, so that an answer can
    // be traced to a single cause.
    ASSERT_EQ(Check(), LcOpSceneValidData::eVALID);
    m_plugin.m_parameters[1].SetInt32(4);
    EXPECT_EQ(Check(), LcOpSceneValidData::ePLUGIN_CHANGED);
    m_plugin.m_parameters[1].SetInt32(3);
    // The remaining parameter still matches, so this tests the count: one parameter now against
    // two recorded.
    m_plugin.m_parameters.pop_back();
    EXPECT_EQ(Check(), LcOpSceneValidData::ePLUGIN_CHANGED);
    // Puts a new value in the place of the removed one and sets it to 3 again, which makes the
    // list equal to the recorded one before the version is changed.
    m_plugin.m_parameters.emplace_back();
    m_plugin.m_parameters[1].SetInt32(3);
    m_plugin.m_version = 8;
    EXPECT_EQ(Check(), LcOpSceneValidData::ePLUGIN_CHANGED);
    m_plugin.m_version = 7;
    ASSERT_EQ(Check(), LcOpSceneValidData::eVALID);
    LcOpScene::SetCollapseCompositeObjects(0);
    EXPECT_EQ(Check(), LcOpSceneValidData::ePLUGIN_CHANGED);
    // Has to be back at 1 here, or the checks below would report a changed plug-in whatever the
    // name.
    LcOpScene::SetCollapseCompositeObjects(1);

    // Same version and same parameters as the recorded plug-in, so the name is the one difference.
    TestSceneCreator other("zupother", 7);
    other.m_parameters = m_plugin.m_parameters;
    EXPECT_EQ(m_valid.CheckResolvedValid(U(W(m_model)), U(W(m_model)), &other),
              LcOpSceneValidData::ePLUGIN_CHANGED);
    // Not installed and not given: the recorded plug-in is missing.
    EXPECT_EQ(m_valid.CheckResolvedValid(U(W(m_model)), U(W(m_model)), nullptr),
              LcOpSceneValidData::ePLUGIN_CHANGED);
    // Installed under its name, it is found.
    InstalledCreators installed({&m_plugin});
    EXPECT_EQ(m_valid.CheckResolvedValid(U(W(m_model)), U(W(m_model)), nullptr), LcOpSceneValidData::eVALID);
}

TEST(SceneValidData, NothingRecordedIsValidWithoutPlugin)
{
    LcOpSceneValidData valid;
    EXPECT_EQ(valid.CheckResolvedValid(nullptr, nullptr, nullptr), LcOpSceneValidData::eVALID);
    // Version 0 counts as something recorded: an untouched record is valid without a plug-in, but
    // after this call it is not. The unset state must therefore stay distinct from 0.
    valid.SetPluginVersion(0);
    EXPECT_EQ(valid.CheckResolvedValid(nullptr, nullptr, nullptr), LcOpSceneValidData::ePLUGIN_CHANGED);
}

TEST_F(SceneValidDataTest, UnresolvedReferenceThatNowExistsMakesCacheStale)
{
    // A null resolved name marks a reference whose file was not found when the record was made.
    m_valid.AddXref(new LcOpCacheXref(u16("bolts.obj"), nullptr));
    // Still missing: the plug-in is asked and finds nothing.
    EXPECT_EQ(Check(), LcOpSceneValidData::eVALID);
    // One question in total, for bolts.obj. The reference to steel.png already has a resolved name
    // and is checked without asking the plug-in.
    EXPECT_EQ(m_plugin.m_resolves, 1);
    EXPECT_EQ(m_plugin.m_refs, 0);
    // Without a plug-in to ask, an unresolved reference cannot be trusted.
    EXPECT_EQ(m_valid.CheckResolvedValid(U(W(m_model)), U(W(m_model)), nullptr),
              LcOpSceneValidData::eFILES_CHANGED);
    // Existence is enough here, whatever the contents: the record holds no time or size for this
    // file to compare with.
    m_folder.Write("bolts.obj", "v 0 0 0");
    EXPECT_EQ(Check(), LcOpSceneValidData::eFILES_CHANGED);
    EXPECT_EQ(m_plugin.m_refs, 0);
}

TEST_F(SceneValidDataTest, ResolveFollowsMovedDocument)
{
    // The texture moves with the model into a new folder.
    std::string moved = m_folder.Path() + "/moved";
    mkdir(moved.c_str(), 0700);
    std::string newModel = moved + "/plant.obj";
    // A rename within the folder keeps a file's modification time and size, which is why the
    // texture still matches its record after the move. It also leaves nothing at the old paths, so
    // the texture can be found only beside the new model.
    std::rename(m_model.c_str(), newModel.c_str());
    std::string newTexture = moved + "/steel.png";
    std::rename(m_texture.c_str(), newTexture.c_str());
    m_valid.Resolve(U(W(m_model)), U(W(newModel)));
    ASSERT_TRUE(m_valid.GetXref(0)->IsResolved());
    EXPECT_EQ(W(newTexture),
              std::u16string(reinterpret_cast<const char16_t *>(m_valid.GetXref(0)->GetResolvedName())));
    // Same file, same time and size.
    EXPECT_TRUE(m_valid.GetXref(0)->IsResolvedValid());
    // Now the file is in neither place. Resolving again must drop the name found a moment ago and
    // clear the time, not keep the old result.
    std::remove(newTexture.c_str());
    m_valid.Resolve(U(W(m_model)), U(W(newModel)));
    EXPECT_FALSE(m_valid.GetXref(0)->IsResolved());
    EXPECT_EQ(m_valid.GetXref(0)->GetTime(), 0);
}

TEST_F(SceneValidDataTest, StreamFormsByVersion)
{
    m_valid.AddXref(new LcOpCacheXref(u16("gone.obj"), nullptr));
    // The versions stand in pairs on either side of a change: time and size are kept from 62 on,
    // the collapse setting from 72 on.
    for (int version : {61, 62, 71, 72}) {
        SCOPED_TRACE(version);
        std::string bytes =
            SceneTest::WriteBytes(version, [&](LcUWriteStream *s) { m_valid.WriteContents(s); });
        ASSERT_FALSE(bytes.empty());
        LcOpSceneValidData read;
        ASSERT_EQ(SceneTest::ReadBytes(bytes, version, [&](LcUReadStream *s) { read.ReadContents(s); }), 0);
        ASSERT_EQ(read.GetNumXrefs(), 2);
        EXPECT_STREQ(read.GetPluginName(), "zuptest");
        EXPECT_EQ(read.GetPluginVersion(), 7);
        EXPECT_EQ(read.GetNumValues(), 2);
        EXPECT_FALSE(read.GetXref(1)->IsResolved());
        if (version < 62) {
            // No time or size: the existing file no longer matches.
            EXPECT_EQ(read.GetXref(0)->GetTime(), 0);
            EXPECT_EQ(read.GetXref(0)->GetSize(), 0u);
            EXPECT_FALSE(read.GetXref(0)->IsResolvedValid());
        } else {
            EXPECT_TRUE(read.GetXref(0)->IsResolvedValid());
        }
        EXPECT_EQ(read.GetCollapseCompositeObjects(), version >= 72 ? 1 : 0);
        // Equality is asked only here, because an older form reads the collapse setting back as 0
        // while m_valid holds 1.
        if (version >= 72) {
            EXPECT_TRUE(read == m_valid);
        }
        // What was read is written again unchanged.
        std::string again = SceneTest::WriteBytes(version, [&](LcUWriteStream *s) { read.WriteContents(s); });
        EXPECT_EQ(again, bytes);
    }
}

TEST_F(SceneValidDataTest, DamagedStreamsStopWithError)
{
    for (int version : {71, 72}) {
        std::string bytes =
            SceneTest::WriteBytes(version, [&](LcUWriteStream *s) { m_valid.WriteContents(s); });
        // Every truncation ends with an error and no crash or hang.
        for (size_t n = 0; n < bytes.size(); ++n) {
            // A new record for each length, from the empty stream up to one byte short of the
            // whole. Losing just the last byte must already be an error.
            LcOpSceneValidData read;
            int error = SceneTest::ReadBytes(bytes.substr(0, n), version,
                                             [&](LcUReadStream *s) { read.ReadContents(s); });
            EXPECT_NE(error, 0) << "version " << version << " cut at " << n;
        }
    }
    // A negative count is refused.
    std::string bytes = SceneTest::WriteBytes(72, [](LcUWriteStream *s) {
        s->WriteString("zuptest");
        s->WriteInt32(1);
        s->WriteBoolean(0);
        s->WriteInt32(-5);
    });
    LcOpSceneValidData read;
    EXPECT_EQ(SceneTest::ReadBytes(bytes, 72, [&](LcUReadStream *s) { read.ReadContents(s); }),
              LcUStream::ePARSE_ERROR);
    EXPECT_EQ(read.GetNumXrefs(), 0);
}

TEST_F(SceneValidDataTest, CopiesAreDeepAndEqual)
{
    LcOpCacheData data;
    data.EditValidData() = m_valid;
    data.SetSourceFilename(U(W(m_model)));
    LcOpCacheData copy(data);
    EXPECT_TRUE(copy.GetValidData() == m_valid);
    // Different addresses show that the reference itself was duplicated. Changing its size from 10
    // to 11 in the copy must then leave the source as it was, which makes the two records unequal.
    EXPECT_NE(copy.GetValidData().GetXref(0), m_valid.GetXref(0));
    copy.EditValidData().EditXref(0)->SetSize(11);
    EXPECT_TRUE(copy.GetValidData() != data.GetValidData());
    // No cache version was set on either object, so -1 is the value that stands for none.
    EXPECT_EQ(copy.GetCacheVersion(), -1);

    LcOaData a, b;
    a.SetInt32(1);
    b.SetInt32(1);
    EXPECT_TRUE(LcOpCacheParam(a) == LcOpCacheParam(b));
    b.SetInt32(2);
    EXPECT_TRUE(LcOpCacheParam(a) != LcOpCacheParam(b));
}

} // namespace
