// User selection tree specifications: the stream form of level
// specifications and trees (also the older Boolean search mode), the level
// runs the continued flags make, the ".spc" file written whole or not at
// all and read back, damaged files refused, and the plug-in that saves its
// specification in the user's data folder under its own name only when that
// name cannot leave the folder.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "TkTestSettingsFolder.h"
#include "../../fuzz/TkUserTreeSpecFuzz.h"
#include "TkTestFuzzSeeds.h"
#include "archive/LcOaArchive.h"
#include "name/LcOaName.h"
#include "name/LcOaNameDict.h"
#include "plugindb/LcOpDB.h"
#include "object/LcOaBase.h"
#include "resource/LcUResource.h"
#include "search/LcOpFind.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUStreamBuffer.h"
#include "stream/LcUStreamFileHandle.h"
#include "stream/LcUWriteStream.h"
#include "string/LcUWideStringBuffer.h"
#include "tree/LcOpCompactSelectionTreePlugin.h"
#include "tree/LcOpUserSelectionTreeInterface.h"
#include "tree/LcOpUserSelectionTreePlugin.h"

namespace
{

std::u16string U(const char *text)
{
    return std::u16string(text, text + std::char_traits<char>::length(text));
}

const unsigned short *W(const std::u16string &text)
{
    return reinterpret_cast<const unsigned short *>(text.c_str());
}

std::string Narrow(const unsigned short *text)
{
    std::string out;
    for (; text && *text; ++text)
        out.push_back(*text < 128 ? (char)*text : '?');
    return out;
}

// The bytes a body writes to a plain stream of format version.
std::vector<unsigned char> Written(int version, const std::function<void(LcUWriteStream *)> &body)
{
    LcUStreamBuffer buffer;
    LcUWriteStream writer(&buffer);
    writer.SetFormat(LcOaBase::GetStreamFormat());
    writer.SetFormatVersion(version);
    EXPECT_TRUE(writer.Begin(0, 0));
    body(&writer);
    EXPECT_TRUE(writer.End());
    const unsigned char *data = buffer.GetAlignedBuffer();
    return std::vector<unsigned char>(data, data + buffer.GetAlignedSize());
}

// Reads bytes at version; 1 without a stream error.
int Read(const std::vector<unsigned char> &bytes, int version,
         const std::function<void(LcUReadStream *)> &body)
{
    LcUStreamBuffer buffer;
    buffer.SetBuffer(const_cast<unsigned char *>(bytes.data()), (int)bytes.size(),
                     LcUStreamBuffer::eHINT_COPY);
    LcUReadStream reader(&buffer);
    reader.SetFormat(LcOaBase::GetStreamFormat());
    if (!reader.Begin(0, 0))
        return 0;
    reader.SetCurrentReadVersion(version);
    body(&reader);
    const int ok = !reader.IsError();
    reader.End(0);
    return ok;
}

constexpr int kCurrent = 72;

class UserTreeSpecTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LcOaArchive::Initialise();
        LcOpFind::Initialise();
        LcOpUserSelectionTreePlugin::Initialise();
        const char *tmp = std::getenv("TMPDIR");
        m_dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/tkusertree-XXXXXX";
        ASSERT_NE(mkdtemp(m_dir.data()), nullptr);
        m_dict = new LcOaNameDict;
    }
    void TearDown() override
    {
        delete m_dict;
        Remove(m_dir);
        LcOpUserSelectionTreePlugin::Terminate();
        LcOpFind::Terminate();
        LcOaArchive::Terminate();
    }
    // Removes a folder this test made, with what is in it.
    static void Remove(const std::string &path)
    {
        if (DIR *dir = opendir(path.c_str())) {
            while (dirent *entry = readdir(dir)) {
                const std::string name = entry->d_name;
                if (name == "." || name == "..")
                    continue;
                const std::string child = path + "/" + name;
                struct stat info;
                if (lstat(child.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
                    Remove(child);
                else
                    unlink(child.c_str());
            }
            closedir(dir);
        }
        rmdir(path.c_str());
    }
    static std::set<std::string> Listing(const std::string &path)
    {
        std::set<std::string> out;
        if (DIR *dir = opendir(path.c_str())) {
            while (dirent *entry = readdir(dir))
                if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..")
                    out.insert(entry->d_name);
            closedir(dir);
        }
        return out;
    }

    LcOpFindCondition Condition(const char *category, const char *property, unsigned test, const char *text)
    {
        LcOaData value;
        if (text)
            value.SetWideString(W(U(text)));
        return LcOpFindCondition(category ? m_dict->Find(W(U(category)), category) : nullptr,
                                 property ? m_dict->Find(W(U(property)), property) : nullptr, 0, test, value);
    }

    // A tree of three level specifications in two levels, every field set
    // away from its default somewhere.
    LcOpUserSelectionTreeSpec Sample()
    {
        LcOpUserSelectionTreeSpec tree;
        tree.SetUserString(W(U("Pumps by type")));
        tree.SetTop(LcOpUserSelectionTreeSpec::eTOP_FILES_AND_CHILDREN);
        tree.SetBottom(LcOpUserSelectionTreeSpec::eBOTTOM_LAYERS);
        tree.SetSyncWithSelection(1);
        LcOpUserFindSpec a;
        a.AddCondition(Condition("Part", "Type", LcOpFindCondition::ePROP, nullptr));
        a.SetContinued(1);
        LcOpUserFindSpec b;
        b.SetNameMode(LcOpUserFindSpec::eNAME_EXPLICIT);
        b.SetExplicitName(W(u"Valves \u00e4"));
        b.SetGroupMode(LcOpUserFindSpec::eGROUP_ALL);
        b.SetTextFormatMode(LcOpUserFindSpec::eTEXT_FORMAT_STANDARD);
        b.SetExplicitTextFormat(LcOpSelectionTreeInterface::eTEXT_MARKED);
        b.SetIconMode(LcOpUserFindSpec::eICON_STANDARD);
        b.SetExplicitIcon(LcOpSelectionTreeInterface::eICON_GEOMETRY);
        b.SetSearchMode(LcOpFindSpec::eBELOW);
        b.SetSelectionDisjoint(0);
        b.AddCondition(Condition("Part", "Type", LcOpFindCondition::eEQUALS, "Valve"));
        b.AddCondition(Condition("Part", nullptr, LcOpFindCondition::eATTRIB, nullptr));
        LcOpUserFindSpec c;
        c.SetGroupMode(LcOpUserFindSpec::eGROUP_NONE);
        c.SetNameMode(LcOpUserFindSpec::eNAME_STANDARD);
        tree.AddSpec(a);
        tree.AddSpec(b);
        tree.AddSpec(c);
        return tree;
    }

    std::string m_dir;
    LcOaNameDict *m_dict = nullptr;
};

} // namespace

TEST_F(UserTreeSpecTest, LevelSpecificationStreamForm)
{
    // A default level specification, field by field.
    const LcOpUserFindSpec fresh;
    const std::vector<unsigned char> expected = Written(kCurrent, [](LcUWriteStream *s) {
        const unsigned short empty[] = {0};
        s->WriteEnum(1);
        s->WriteWideString(empty);
        for (unsigned e : {1u, 0u, 0u, 0u, 9u, 3u})
            s->WriteEnum(e);
        s->WriteBoolean(1);
        s->WriteBoolean(0);
        s->WriteInt32(0);
    });
    EXPECT_EQ(Written(kCurrent, [&](LcUWriteStream *s) { fresh.WriteContents(s); }), expected);

    // Below format version 6 the search mode is a Boolean: "below" or not.
    struct Case
    {
        unsigned mode;
        int written;
        unsigned back;
    };
    for (const Case &c : {Case{2, 1, 2}, Case{3, 0, 3}, Case{1, 0, 3}, Case{0, 1, 2}}) {
        LcOpUserFindSpec spec;
        spec.SetSearchMode(c.mode);
        const std::vector<unsigned char> old = Written(5, [&](LcUWriteStream *s) { spec.WriteContents(s); });
        const std::vector<unsigned char> hand = Written(5, [&](LcUWriteStream *s) {
            const unsigned short empty[] = {0};
            s->WriteEnum(1);
            s->WriteWideString(empty);
            for (unsigned e : {1u, 0u, 0u, 0u, 9u})
                s->WriteEnum(e);
            s->WriteBoolean(c.written);
            s->WriteBoolean(1);
            s->WriteBoolean(0);
            s->WriteInt32(0);
        });
        EXPECT_EQ(old, hand) << c.mode;
        LcOpUserFindSpec back;
        EXPECT_TRUE(Read(old, 5, [&](LcUReadStream *s) { back.ReadContents(s); }));
        EXPECT_EQ(back.GetSearchMode(), c.back) << c.mode;
    }

    // Numbers that name no text format or icon read as plain text and no
    // icon, and are written back unchanged.
    const std::vector<unsigned char> odd = Written(kCurrent, [](LcUWriteStream *s) {
        const unsigned short empty[] = {0};
        s->WriteEnum(1);
        s->WriteWideString(empty);
        for (unsigned e : {1u, 0u, 5u, 0u, 99u, 3u})
            s->WriteEnum(e);
        s->WriteBoolean(1);
        s->WriteBoolean(0);
        s->WriteInt32(0);
    });
    LcOpUserFindSpec strange;
    ASSERT_TRUE(Read(odd, kCurrent, [&](LcUReadStream *s) { strange.ReadContents(s); }));
    EXPECT_EQ(strange.GetExplicitTextFormat(), LcOpSelectionTreeInterface::eTEXT_PLAIN);
    EXPECT_EQ(strange.GetExplicitIcon(), LcOpSelectionTreeInterface::eICON_NONE);
    EXPECT_EQ(Written(kCurrent, [&](LcUWriteStream *s) { strange.WriteContents(s); }), odd);

    // The "below" flag is bit 0 of the mode.
    struct SubCase
    {
        unsigned from;
        int subPaths;
        unsigned to;
    };
    for (const SubCase &c : {SubCase{3, 1, 2}, SubCase{2, 0, 3}, SubCase{1, 1, 0}, SubCase{2, 1, 2}}) {
        LcOpUserFindSpec spec;
        spec.SetSearchMode(c.from);
        spec.SetSelectionSubPaths(c.subPaths);
        EXPECT_EQ(spec.GetSearchMode(), c.to) << c.from << " " << c.subPaths;
        EXPECT_EQ(spec.IsSelectionSubPaths(), (c.to & 1u) ? 0 : 1);
    }
}

TEST_F(UserTreeSpecTest, TreeStreamFormRoundTripsAndCopiesDeeply)
{
    const LcOpUserSelectionTreeSpec sample = Sample();
    const std::vector<unsigned char> bytes =
        Written(kCurrent, [&](LcUWriteStream *s) { sample.WriteContents(s); });
    LcOpUserSelectionTreeSpec back;
    back.AddSpec(LcOpUserFindSpec());
    ASSERT_TRUE(Read(bytes, kCurrent, [&](LcUReadStream *s) { back.ReadContents(s); }));
    EXPECT_EQ(back, sample);
    EXPECT_EQ(Narrow(back.GetSpec(1)->GetExplicitName().GetString()), "Valves ?");
    ASSERT_EQ(back.GetSpec(1)->GetNumConditions(), 2);
    EXPECT_EQ(Narrow(back.GetSpec(1)->GetCondition(0)->GetValue().GetWideString()), "Valve");

    // A copy owns its own level specifications and conditions.
    LcOpUserSelectionTreeSpec copy(sample);
    (*copy.EditSpecs())[1]->EditConditions()->Clear();
    EXPECT_EQ(sample.GetSpec(1)->GetNumConditions(), 2);
    EXPECT_NE(copy, sample);

    // A stream cut inside the level specifications keeps those read whole.
    for (size_t cut = 1; cut < bytes.size(); cut += 3) {
        std::vector<unsigned char> part(bytes.begin(), bytes.begin() + (long)cut);
        LcOpUserSelectionTreeSpec partial;
        if (Read(part, kCurrent, [&](LcUReadStream *s) { partial.ReadContents(s); })) {
            // Only the stream's closing padding was cut.
            EXPECT_EQ(partial, sample) << cut;
            continue;
        }
        EXPECT_LE(partial.GetNumSpecs(), 3);
        for (int i = 0; i < partial.GetNumSpecs(); ++i)
            EXPECT_EQ(*partial.GetSpec(i), *sample.GetSpec(i)) << cut;
    }
}

TEST_F(UserTreeSpecTest, ContinuedFlagsMakeLevelRuns)
{
    struct Case
    {
        std::vector<int> continued;
        std::vector<std::pair<int, int>> runs;
    };
    const std::vector<Case> cases = {
        {{1, 0, 0}, {{0, 2}, {2, 3}}},
        {{0, 0, 0}, {{0, 1}, {1, 2}, {2, 3}}},
        {{1, 1, 1}, {{0, 3}}},
        {{0, 1, 0, 1}, {{0, 1}, {1, 3}, {3, 4}}},
        {{}, {}},
    };
    for (const Case &c : cases) {
        LcOpUserSelectionTreeSpec tree;
        for (int flag : c.continued) {
            LcOpUserFindSpec spec;
            spec.SetContinued(flag);
            tree.AddSpec(spec);
        }
        std::vector<std::pair<int, int>> runs;
        for (int i = 0; i < tree.GetNumSpecs(); i = tree.GetRunEnd(i))
            runs.push_back({i, tree.GetRunEnd(i)});
        EXPECT_EQ(runs, c.runs) << ::testing::PrintToString(c.continued);
        EXPECT_EQ(tree.GetRunEnd(tree.GetNumSpecs()), tree.GetNumSpecs());
    }
}

TEST_F(UserTreeSpecTest, FilesAreWrittenWholeAndDamagedOnesRefused)
{
    const std::string path = m_dir + "/tree.spc";
    const LcOpUserSelectionTreeSpec sample = Sample();
    ASSERT_EQ(sample.WriteContents(W(U(path.c_str()))), 1);
    LcOpUserSelectionTreeSpec back;
    ASSERT_EQ(back.ReadContents(W(U(path.c_str()))), 1);
    EXPECT_EQ(back, sample);

    // The seed of the fuzz target is the file itself.
    const std::vector<unsigned char> file = TkTestFileBytes(path);
    ASSERT_FALSE(file.empty());
    EXPECT_EQ(TkTestSeedBytes(TkTestFuzzCorpus("FuzzUserTreeSpecRead") + "sample.spc", file), file);
    EXPECT_EQ(TkUserTreeSpecFuzzRead(file.data(), file.size()), 1);

    // Every truncation is refused (but for the text form's closing line
    // end); every flipped byte is refused or read, never a crash.
    size_t whole = file.size();
    while (whole > 0 && std::isspace(file[whole - 1]))
        --whole;
    for (size_t n = 1; n < whole; ++n)
        EXPECT_EQ(TkUserTreeSpecFuzzRead(file.data(), n), 0) << n;
    for (size_t i = 0; i < file.size(); ++i) {
        std::vector<unsigned char> damaged = file;
        damaged[i] ^= 0x5A;
        TkUserTreeSpecFuzzRead(damaged.data(), damaged.size());
    }

    // A file that is no specification, or one whose layout number is not 0,
    // leaves the specification as it was.
    LcOpUserSelectionTreeSpec kept = Sample();
    const std::string other = m_dir + "/other.spc";
    {
        LcOpUserSelectionTreeSpec one;
        FILE *f = std::fopen(other.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        // The archive's own form with a layout number of 1 first.
        LcUStreamFileHandle sink(f);
        LcOaArchive archive(&sink);
        archive.SetAscii(1);
        archive.SetCompressed(0);
        ASSERT_TRUE(archive.BeginWrite(0));
        archive.WriteInt32(1);
        one.WriteContents(&archive);
        ASSERT_TRUE(archive.EndWrite());
        std::fclose(f);
    }
    EXPECT_EQ(kept.ReadContents(W(U(other.c_str()))), 0);
    EXPECT_EQ(kept, Sample());
    EXPECT_EQ(kept.ReadContents(W(U((m_dir + "/missing.spc").c_str()))), 0);
    EXPECT_EQ(kept, Sample());

    // A write that cannot complete leaves the old file; a rewrite replaces
    // it in one step and leaves no temporary file beside it.
    EXPECT_EQ(sample.WriteContents(W(U((m_dir + "/no-such-folder/tree.spc").c_str()))), 0);
    LcOpUserSelectionTreeSpec shorter;
    shorter.SetUserString(W(U("Short")));
    ASSERT_EQ(shorter.WriteContents(W(U(path.c_str()))), 1);
    ASSERT_EQ(back.ReadContents(W(U(path.c_str()))), 1);
    EXPECT_EQ(back, shorter);
    EXPECT_EQ(Listing(m_dir), (std::set<std::string>{"other.spc", "tree.spc"}));
}

TEST_F(UserTreeSpecTest, PluginKindAndSpecification)
{
    LcOpUserSelectionTreePlugin plugin("treeA");
    LcOpCompactSelectionTreePlugin compact(W(U("Compact")));
    EXPECT_EQ(LcOpUserSelectionTreePlugin::IsA(&plugin), 1);
    EXPECT_EQ(LcOpUserSelectionTreePlugin::IsA(&compact), 0);
    EXPECT_EQ(LcOpUserSelectionTreePlugin::IsA(nullptr), 0);
    EXPECT_EQ(plugin.GetSubType(), LcOpSelectionTreePlugin::eSUBTYPE_USER_DEFINED);
    EXPECT_EQ(plugin.GetVersion(), 1);
    EXPECT_EQ(std::string(plugin.GetName()), "treeA");

    plugin.SetSpec(Sample());
    EXPECT_EQ(plugin.GetSpec(), Sample());
    LcUWideStringBuffer title;
    plugin.GetUserString(&title);
    EXPECT_EQ(Narrow(title.GetString()), "Pumps by type");
    LcUWideStringBuffer ext;
    LcOpUserSelectionTreePlugin::GetAppSpecFileExt(&ext);
    EXPECT_EQ(Narrow(ext.GetString()), ".spc");
}

TEST_F(UserTreeSpecTest, SpecificationsAreSavedInTheUserDataFolderUnderSafeNamesOnly)
{
    const char *old = std::getenv("XDG_DATA_HOME");
    const std::string saved = old ? old : "";
    setenv("XDG_DATA_HOME", (m_dir + "/data").c_str(), 1);
    mkdir((m_dir + "/data").c_str(), 0700);

    LcUWideStringBuffer dir;
    LcOpUserSelectionTreePlugin::GetAppSpecDir(&dir);
    const std::string folder = Narrow(dir.GetString());
    // The application's folder of the user's data folder: the one the
    // program set up, else the one under XDG_DATA_HOME.
    const unsigned short *user = LcUResource::GetDataSearchDir(LcUResource::eSearchUser);
    const std::string base = LcUWideString::IsEmpty(user) ? m_dir + "/data/tarnwick" : Narrow(user);
    EXPECT_EQ(folder, base + "/TreeSpec");

    LcOpUserSelectionTreePlugin plugin("treeA");
    plugin.SetSpec(Sample());
    // The folder is not made for the plug-in.
    const int existed = Listing(base).count("TreeSpec");
    if (!existed) {
        EXPECT_EQ(plugin.WriteSpecToAppSpecDir(), 0);
    }
    mkdir(base.c_str(), 0700);
    mkdir(folder.c_str(), 0700);
    const std::set<std::string> before = Listing(folder);
    ASSERT_EQ(plugin.WriteSpecToAppSpecDir(), 1);
    LcOpUserSelectionTreeSpec back;
    ASSERT_EQ(back.ReadContents(W(U((folder + "/treeA.spc").c_str()))), 1);
    EXPECT_EQ(back, Sample());

    // Names that would leave the folder, hide the file or are no file name
    // at all are never written.
    const std::string longName(300, 'n');
    const std::vector<std::string> hostile = {"../evil", "a/b",       "..",   ".",      ".hidden",  "",
                                              "a\\b",    "tab\tname", "/abs", longName, "x/../../y"};
    for (const std::string &name : hostile) {
        LcOpUserSelectionTreePlugin bad(name.c_str());
        bad.SetSpec(Sample());
        EXPECT_EQ(bad.WriteSpecToAppSpecDir(), 0) << name;
        EXPECT_EQ(LcOpUserSelectionTreePlugin::IsSafeFileName(name.c_str()), 0) << name;
    }
    std::set<std::string> after = before;
    after.insert("treeA.spc");
    EXPECT_EQ(Listing(folder), after);
    EXPECT_EQ(Listing(base).count("evil.spc"), 0u);
    EXPECT_EQ(Listing(m_dir + "/data").count("evil.spc"), 0u);
    EXPECT_EQ(LcOpUserSelectionTreePlugin::IsSafeFileName("Pumps by type (2)"), 1);
    unlink((folder + "/treeA.spc").c_str());

    if (old)
        setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
}

TEST_F(UserTreeSpecTest, PluginsAreMadeFromTheUsersAndTheInstalledSpecifications)
{
    const std::string user = m_dir + "/user", installed = m_dir + "/installed";
    mkdir(user.c_str(), 0700);
    mkdir(installed.c_str(), 0700);
    LcOpUserSelectionTreeSpec mine = Sample();
    mine.SetUserString(W(U("Mine")));
    LcOpUserSelectionTreeSpec shipped;
    shipped.SetUserString(W(U("Shipped")));
    // The user's "b" hides the installed one; "a" and "c" come from the
    // installed folder; files that are no specification, have another
    // extension or an unsafe name, and folders, are passed over.
    ASSERT_EQ(mine.WriteContents(W(U((user + "/b.spc").c_str()))), 1);
    ASSERT_EQ(shipped.WriteContents(W(U((installed + "/b.spc").c_str()))), 1);
    ASSERT_EQ(shipped.WriteContents(W(U((installed + "/c.spc").c_str()))), 1);
    ASSERT_EQ(shipped.WriteContents(W(U((installed + "/a.spc").c_str()))), 1);
    ASSERT_EQ(shipped.WriteContents(W(U((installed + "/.hidden.spc").c_str()))), 1);
    ASSERT_EQ(shipped.WriteContents(W(U((installed + "/notes.txt").c_str()))), 1);
    FILE *junk = std::fopen((user + "/junk.spc").c_str(), "wb");
    ASSERT_NE(junk, nullptr);
    std::fputs("not a specification\n", junk);
    std::fclose(junk);
    mkdir((user + "/folder.spc").c_str(), 0700);
    mkfifo((user + "/pipe.spc").c_str(), 0600);

    std::vector<LcOpUserSelectionTreePlugin *> plugins;
    EXPECT_EQ(LcOpUserSelectionTreePlugin::CreatePluginsFromSpecDirs(W(U(user.c_str())),
                                                                     W(U(installed.c_str())), &plugins),
              3);
    std::vector<std::string> seen;
    for (LcOpUserSelectionTreePlugin *plugin : plugins) {
        LcUWideStringBuffer title;
        plugin->GetUserString(&title);
        seen.push_back(std::string(plugin->GetName()) + "=" + Narrow(title.GetString()));
        delete plugin;
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"b=Mine", "a=Shipped", "c=Shipped"}));
    plugins.clear();
    EXPECT_EQ(LcOpUserSelectionTreePlugin::CreatePluginsFromSpecDirs(nullptr, W(U((m_dir + "/none").c_str())),
                                                                     &plugins),
              0);
}

// Once the plug-ins are loaded the host registers a user-defined tree for
// every specification file in the user's folder, behind every plug-in the
// database loaded itself, and only once.
TEST_F(UserTreeSpecTest, TheHostRegistersTheUsersTreesAfterThePlugins)
{
    const char *old = std::getenv("XDG_DATA_HOME");
    const std::string saved = old ? old : "";
    // The data folder of the whole run: the resource library keeps the
    // folders the plug-in database names after the database ends, so they
    // must not lie in a folder that goes with this test.
    ASSERT_FALSE(TkTestSettingsFolder::Path().empty());
    const std::string data = TkTestSettingsFolder::Path() + "/data";
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    const std::string modules = m_dir + "/plugins";
    mkdir(modules.c_str(), 0700);
    LcOpDB::Initialise();
    // The program's folders are set up first, as loading the plug-ins does.
    LcUResource::SetAppDir(W(U(modules.c_str())));
    LcUWideStringBuffer dir;
    LcOpUserSelectionTreePlugin::GetAppSpecDir(&dir);
    const std::string folder = Narrow(dir.GetString());
    const std::string base = folder.substr(0, folder.rfind('/'));
    mkdir(data.c_str(), 0700);
    mkdir(base.c_str(), 0700);
    mkdir(folder.c_str(), 0700);
    const int fresh = Listing(folder).empty();
    LcOpUserSelectionTreePlugin plugin("tkUsersOwnTree");
    plugin.SetSpec(Sample());
    ASSERT_EQ(plugin.WriteSpecToAppSpecDir(), 1);

    LcOpDB::LoadPlugins(W(U(modules.c_str())), 1);
    const int loaded = LcOpDB::GetNumPlugins();
    EXPECT_EQ(LcOpDB::GetPluginByName("tkUsersOwnTree"), nullptr);
    EXPECT_EQ(LcOpUserSelectionTreePlugin::LoadSpecDirPlugins(), 1);
    ASSERT_EQ(LcOpDB::GetNumPlugins(), loaded + 1);
    LcOpPlugin *found = LcOpDB::GetPluginByName("tkUsersOwnTree");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(LcOpDB::GetPlugin(loaded), found);
    EXPECT_TRUE(LcOpUserSelectionTreePlugin::IsA(found));
    EXPECT_EQ(static_cast<LcOpUserSelectionTreePlugin *>(found)->GetSpec(), Sample());
    // Asked again, the host finds the tree registered and adds nothing.
    EXPECT_EQ(LcOpUserSelectionTreePlugin::LoadSpecDirPlugins(), 0);
    EXPECT_EQ(LcOpDB::GetNumPlugins(), loaded + 1);
    LcOpDB::ReleasePlugins();
    LcOpDB::Terminate();

    unlink((folder + "/tkUsersOwnTree.spc").c_str());
    if (fresh) {
        rmdir(folder.c_str());
        rmdir(base.c_str());
    }
    if (old)
        setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
}
