// Delay-loaded plug-in modules over a real plug-in folder: proxies made from
// the configuration files answer without the module, which is mapped only
// when one of its readers is used; a module that hands over another number
// of plug-ins, a plug-in that differs from its description, and a library
// that cannot be opened fail once, for every proxy, and are never opened
// again; a configuration of another kind loads the module at once.

#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "TkTestSettingsFolder.h"
#include "config/ConfigTestText.h"
#include "error/LcUError.h"
#include "plugin/LcOpScenePlugin.h"
#include "plugindb/LcOpDB.h"
#include "plugindb/LcOpDelayLoad.h"
#include "plugindb/LcOpDelayPlugin.h"
#include "plugindb/LcOpDelayPluginLibData.h"
#include "scene/LcOpScene.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideStringBuffer.h"
#include "value/LcOaData.h"

namespace
{

// The trailing slash lets Copy append the bare file name of a module.
const std::string kModules = std::string(TK_BINARY_DIR) + "/testplugins/";

// Reads through the stream buffer up to the end instead of asking for a size first, so it also
// works for /proc/self/maps. A file that cannot be opened gives an empty string.
std::string ReadText(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A private plug-in folder with the database started, recording the errors
// the database posts.
class DelayLoadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(TkTestSettingsFolder::Path().empty());
        const char *tmp = std::getenv("TMPDIR");
        // An unset and an empty TMPDIR both fall back to /tmp. mkdtemp replaces the six X
        // characters in place, so m_dir must hold the template in a writable buffer and names the
        // real folder afterwards.
        m_dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/tkdelay-XXXXXX";
        ASSERT_NE(mkdtemp(m_dir.data()), nullptr);
        LcOpDB::Initialise();
        // The recorded texts are static and outlive a test object, so each start has to empty
        // them.
        s_texts.clear();
        // Only errors and warnings are taken, not information lines. That is why the tests can
        // require s_texts to be empty after a load without problems.
        LcUError::SetHandler(Take, LcUError::eERROR, "LcOpDB");
        LcUError::SetHandler(Take, LcUError::eWARNING, "LcOpDB");
    }
    void TearDown() override
    {
        // Plug-ins are released while the database is still running, and the files go last, after
        // nothing needs them. rmdir removes only an empty folder, so each file a test makes there
        // must be listed in m_files.
        LcOpDB::ReleasePlugins();
        LcUError::RemoveHandler(LcUError::eERROR, "LcOpDB");
        LcUError::RemoveHandler(LcUError::eWARNING, "LcOpDB");
        LcOpDB::Terminate();
        for (const std::string &file : m_files)
            unlink(file.c_str());
        rmdir(m_dir.c_str());
    }

    std::string Path(const std::string &name) const { return m_dir + "/" + name; }
    void Copy(const std::string &module, const std::string &name)
    {
        // The temporary stream is destroyed at the end of the statement, which flushes and closes
        // the file before its mode is changed and before the database looks at it.
        std::ofstream(Path(name), std::ios::binary) << ReadText(kModules + module);
        chmod(Path(name).c_str(), 0755);
        m_files.push_back(Path(name));
    }
    void Write(const std::string &name, const std::string &text)
    {
        std::ofstream(Path(name), std::ios::binary) << text;
        m_files.push_back(Path(name));
    }
    // The kernel lists the path of each mapped file in /proc/self/maps, so this tells whether the
    // library is in the process without relying on what the database says about itself.
    int IsMapped(const std::string &name) const
    {
        return ReadText("/proc/self/maps").find(Path(name)) != std::string::npos;
    }
    // Counts reports, not occurrences: a report that holds the text twice adds one.
    static int Count(const std::string &text)
    {
        int n = 0;
        for (const std::string &t : s_texts)
            n += t.find(text) != std::string::npos;
        return n;
    }
    // Null has two meanings: no plug-in of that name is registered, or the registered one is not a
    // proxy. Tests that need to tell them apart also call GetPluginByName.
    static LcOpDelayPlugin *Proxy(const char *name)
    {
        return dynamic_cast<LcOpDelayPlugin *>(LcOpDB::GetPluginByName(name));
    }

    std::string m_dir;
    std::vector<std::string> m_files;
    // Static because the error handler is a plain function without an object to store into.
    static inline std::vector<std::string> s_texts;

private:
    static int Take(int, const LcUComponent *, int, const void *, const char *text)
    {
        // A null text is kept as an empty string, so the report still counts in s_texts.size().
        s_texts.push_back(text ? text : "");
        return 1;
    }
};

// The configuration that matches each of the module's plug-ins.
const char kReaderConfig[] = "Type: ePLUGIN_SCENE\n"
                             "CapBits: eCAP_LOAD|eCAP_LOAD_PROGRESS\n"
                             "Version: 1\n"
                             "Name: Delayed models\n"
                             "Format: Delayed model\n"
                             "Suffix: .dly\n"
                             "Param: Detail level\n"
                             "Id: detail\n"
                             "Int32: 2\n"
                             "Param: Loads\n"
                             "Id: loads\n"
                             "Int32: 0\n";
// Gives no name and no parameters. Some tests append a second CapBits line to it, so it has to end
// with a line break.
const char kIdleConfig[] = "Type: ePLUGIN_SCENE\n"
                           "CapBits: eCAP_LOAD\n"
                           "Version: 1\n"
                           "Suffix: .idl\n";

} // namespace

TEST(DelayLoadNames, AProxyIsNamedAfterItsConfigurationFile)
{
    struct Case
    {
        const char *m_path;
        const char *m_name;
    };
    // The folder, the extension, a leading "lib" and a language ending are dropped, while the
    // position digit stays: libzupfoo0_deu.cfg becomes zupfoo0_deu and then zupfoo0. In the last
    // case "_deu" is the whole name, so it is kept rather than leaving nothing.
    const Case cases[] = {
        {"/plugins/libzupfoo0.cfg", "zupfoo0"},  {"/plugins/libzupfoo0_deu.cfg", "zupfoo0"},
        {"/plugins/zupfoo0_deu.cfg", "zupfoo0"}, {"/plugins/libzupfoo1.cfg", "zupfoo1"},
        {"/plugins/_deu.cfg", "_deu"},
    };
    for (const Case &c : cases) {
        char name[64];
        LcOpDelayLoad::GetProxyName(Wide(c.m_path).GetString(), name, (int)sizeof name);
        EXPECT_STREQ(name, c.m_name) << c.m_path;
    }
}

TEST_F(DelayLoadTest, TheModuleIsMappedOnlyWhenOneOfItsReadersIsUsed)
{
    Copy("libzupdelay.so", "libzupdelay.so");
    Write("libzupdelay0.cfg", kReaderConfig);
    Write("libzupdelay1.cfg", kIdleConfig);
    // Position 2 has no file, so position 3 is never looked at.
    Write("libzupdelay3.cfg", "this is not a configuration\n");
    Write("model.dly", "ZUPDELAY model");
    // Taken before loading, so the later checks measure only what this folder adds.
    int modules = LcOpDB::GetNumModules();

    LcOpDB::LoadPlugins(Wide(m_dir), 1);
    EXPECT_FALSE(IsMapped("libzupdelay.so"));
    LcOpDelayPlugin *reader = Proxy("zupdelay0");
    LcOpDelayPlugin *idle = Proxy("zupdelay1");
    ASSERT_NE(reader, nullptr);
    ASSERT_NE(idle, nullptr);
    // The expected number comes from the configuration files found in sequence: positions 0 and 1
    // give 2.
    EXPECT_EQ(reader->GetImpl().GetLibData()->GetNumPluginsExpected(), 2);
    EXPECT_EQ(reader->GetImpl().GetIndex(), 0);
    EXPECT_EQ(idle->GetImpl().GetIndex(), 1);
    // Both proxies belong to one library, so they add one module record between them.
    EXPECT_EQ(LcOpDB::GetNumModules(), modules + 1);
    // Would fail if the malformed file at position 3 had been read. The message is evaluated only
    // when the check fails, so front() is not called on an empty vector.
    EXPECT_TRUE(s_texts.empty()) << s_texts.front();

    // Everything descriptive answers from the configuration.
    LcUWideStringBuffer text;
    reader->GetDisplayName(&text);
    EXPECT_EQ(Utf8(text.GetString()), "Delayed models");
    EXPECT_EQ(reader->GetCapBits(), (unsigned)(LcOpPlugin::eCAP_LOAD | LcOpPlugin::eCAP_LOAD_PROGRESS));
    EXPECT_EQ(LcOpDB::FindPluginForFile(Wide(Path("model.dly")).GetString(), LcOpPlugin::eCAP_LOAD),
              static_cast<LcOpFilePlugin *>(reader));
    // This path is not created by the test: the choice rests on the suffix alone.
    EXPECT_EQ(LcOpDB::FindPluginForFile(Wide("/x/part.idl").GetString(), LcOpPlugin::eCAP_LOAD),
              static_cast<LcOpFilePlugin *>(idle));
    ASSERT_EQ(reader->GetNumParameters(), 2);
    LcOaData value;
    reader->GetParameter(0, &value);
    EXPECT_EQ(value.GetInt32(), 2);
    // Changed before the module is loaded: stored on the proxy only.
    value.SetInt32(7);
    EXPECT_EQ(reader->SetParameter(0, value), 1);
    // Despite its name this holds a float. A value of another type and an index beyond the two
    // parameters are both refused with 0, and the stored 7 survives, as the real plug-in shows
    // later.
    LcOaData text32;
    text32.SetFloat(7.5);
    EXPECT_EQ(reader->SetParameter(0, text32), 0);
    EXPECT_EQ(reader->SetParameter(5, value), 0);
    EXPECT_FALSE(IsMapped("libzupdelay.so"));
    EXPECT_EQ(reader->GetLoadedPlugin(), nullptr);

    // Creating a scene loads the module; the real plug-in takes over and
    // has the value set on the proxy.
    LcOpScene *scene = reader->CreateScene(nullptr);
    ASSERT_NE(scene, nullptr);
    EXPECT_TRUE(IsMapped("libzupdelay.so"));
    ASSERT_NE(reader->GetLoadedPlugin(), nullptr);
    EXPECT_STREQ(reader->GetLoadedPlugin()->GetName(), "zupdelay0");
    EXPECT_EQ(LcOpDB::GetPluginByName("zupdelay0"), static_cast<LcOpPlugin *>(reader))
        << "the real plug-in is never registered";
    LcOaData real;
    reader->GetLoadedPlugin()->GetParameter(0, &real);
    EXPECT_EQ(real.GetInt32(), 7);
    // The scene names the proxy as its creator, not the plug-in behind it, so code that goes from
    // a scene to its creator meets the registered object.
    EXPECT_EQ(scene->GetCreator(), static_cast<LcOpSceneCreator *>(reader));
    // The living scene accounts for this one activation; deleting it below brings the count back
    // to 0.
    EXPECT_EQ(reader->GetLoadedPlugin()->GetActivationCount(), 1);

    // Loading goes through the real plug-in; what it changed while loading
    // shows on the proxy's own parameters.
    EXPECT_EQ(reader->Load(scene, Wide(Path("model.dly")), nullptr), 0);
    EXPECT_EQ(scene->GetCreator(), static_cast<LcOpSceneCreator *>(reader));
    // The "Loads" parameter starts at 0 in the configuration and is 1 after one load. The check
    // stands before the second Load call, so only the first can have changed it.
    EXPECT_EQ(reader->GetParameterVector()[1]->GetValue().GetInt32(), 1);
    EXPECT_EQ(reader->Load(scene, Wide(Path("libzupdelay0.cfg")), nullptr), 0x100);
    delete scene;
    EXPECT_EQ(reader->GetLoadedPlugin()->GetActivationCount(), 0);
    EXPECT_EQ(reader->GetActivationCount(), 0);

    // The other proxy takes its plug-in from the same module record.
    LcOpScene *other = idle->CreateScene(nullptr);
    ASSERT_NE(other, nullptr);
    EXPECT_STREQ(idle->GetLoadedPlugin()->GetName(), "zupdelay1");
    delete other;
    // One more than after LoadPlugins, although two proxies have now taken over their plug-ins:
    // the library was opened once for both.
    EXPECT_EQ(LcOpDB::GetNumModules(), modules + 2);
    EXPECT_TRUE(s_texts.empty()) << s_texts.front();
}

TEST_F(DelayLoadTest, AModuleThatHandsOverAnotherCountFailsForGood)
{
    Copy("libzupdelay.so", "libzupdelay.so");
    // Only position 0 is described, so the record expects 1 plug-in while the library hands over
    // 2.
    Write("libzupdelay0.cfg", kReaderConfig);
    LcOpDB::LoadPlugins(Wide(m_dir), 1);
    LcOpDelayPlugin *reader = Proxy("zupdelay0");
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->GetImpl().GetLibData()->GetNumPluginsExpected(), 1);

    EXPECT_EQ(reader->CreateScene(nullptr), nullptr);
    EXPECT_EQ(Count("Loaded 2 plugins from \"" + Path("libzupdelay.so") + "\", expected 1"), 1);
    EXPECT_TRUE(reader->GetImpl().GetLibData()->IsFailed());
    // A second attempt does not open the library again.
    int modules = LcOpDB::GetNumModules();
    EXPECT_EQ(reader->CreateScene(nullptr), nullptr);
    EXPECT_EQ(reader->Activate(), 0);
    EXPECT_EQ(LcOpDB::GetNumModules(), modules);
    // Three attempts, two scenes and one activation, leave a single report.
    EXPECT_EQ(s_texts.size(), 1u);
}

TEST_F(DelayLoadTest, APluginThatDiffersFromItsDescriptionFailsTheWholeModule)
{
    struct Case
    {
        std::string m_config;
        std::string m_error;
    };
    const Case cases[] = {
        {"Type: ePLUGIN_SCENE\nCapBits: eCAP_LOAD\nVersion: 1\n", "has unexpected CapBits"},
        {"Type: ePLUGIN_SCENE\nCapBits: eCAP_LOAD|eCAP_LOAD_PROGRESS\nVersion: 2\n",
         "has unexpected version"},
    };
    for (const Case &c : cases) {
        // A folder of its own, so that the module is a new one.
        TearDown();
        SetUp();
        Copy("libzupdelay.so", "libzupdelay.so");
        Write("libzupdelay0.cfg", c.m_config);
        Write("libzupdelay1.cfg", kIdleConfig);
        LcOpDB::LoadPlugins(Wide(m_dir), 1);
        LcOpDelayPlugin *reader = Proxy("zupdelay0");
        LcOpDelayPlugin *idle = Proxy("zupdelay1");
        ASSERT_NE(reader, nullptr);
        ASSERT_NE(idle, nullptr);
        EXPECT_EQ(reader->CreateScene(nullptr), nullptr) << c.m_error;
        // (Applying the configuration files to the module's plug-ins may
        // report the same difference once more.)
        EXPECT_GE(Count("Plugin 0 loaded from \"" + Path("libzupdelay.so") + "\" " + c.m_error), 1)
            << c.m_error;
        // Remembered because the number of reports may vary; what matters is that the idle proxy
        // adds none.
        size_t reports = s_texts.size();
        // The other proxy's plug-in matches, but its module has failed.
        EXPECT_EQ(idle->CreateScene(nullptr), nullptr) << c.m_error;
        EXPECT_EQ(idle->GetLoadedPlugin(), nullptr);
        EXPECT_EQ(s_texts.size(), reports) << c.m_error;
    }
}

TEST_F(DelayLoadTest, ALibraryThatCannotBeOpenedAnswersAsNoPlugin)
{
    Write("libzupbroken.so", "not a shared object");
    chmod(Path("libzupbroken.so").c_str(), 0755);
    Write("libzupbroken0.cfg", kIdleConfig);
    Write("libzupquiet.so", "not a shared object either");
    chmod(Path("libzupquiet.so").c_str(), 0755);
    // The request for quiet comes in a second CapBits line, after the one already in kIdleConfig.
    Write("libzupquiet0.cfg", std::string(kIdleConfig) + "CapBits: eCAP_LOAD|eCAP_IGNORE_LOAD_ERROR\n");
    LcOpDB::LoadPlugins(Wide(m_dir), 1);
    // The files are not libraries, yet nothing is reported here, because loading the folder only
    // makes the proxies. The failure appears at first use.
    EXPECT_TRUE(s_texts.empty());
    LcOpDelayPlugin *broken = Proxy("zupbroken0");
    LcOpDelayPlugin *quiet = Proxy("zupquiet0");
    ASSERT_NE(broken, nullptr);
    ASSERT_NE(quiet, nullptr);

    EXPECT_EQ(broken->CreateScene(nullptr), nullptr);
    EXPECT_EQ(Count("Can't load plugin dll \"" + Path("libzupbroken.so") + "\""), 1);
    EXPECT_EQ(broken->Activate(), 0);
    EXPECT_EQ(broken->CreateScene(nullptr), nullptr);
    EXPECT_EQ(Count("Can't load plugin dll"), 1) << "opened once only";

    // Asked to be quiet: the same failure, nothing posted.
    EXPECT_EQ(quiet->CreateScene(nullptr), nullptr);
    EXPECT_EQ(Count("libzupquiet.so"), 0);
}

TEST_F(DelayLoadTest, AConfigurationOfAnotherKindLoadsTheModuleAtOnce)
{
    Copy("libzupdelay.so", "libzupdelay.so");
    // One description of a kind that cannot be delayed is enough: the library is mapped although
    // position 1 has a usable configuration.
    Write("libzupdelay0.cfg", "Type: ePLUGIN_GUI\n");
    Write("libzupdelay1.cfg", kIdleConfig);
    LcOpDB::LoadPlugins(Wide(m_dir), 1);
    EXPECT_EQ(
        Count("Can't delay load plugin of type given by config file \"" + Path("libzupdelay0.cfg") + "\""),
        1);
    EXPECT_TRUE(IsMapped("libzupdelay.so"));
    LcOpPlugin *reader = LcOpDB::GetPluginByName("zupdelay0");
    ASSERT_NE(reader, nullptr);
    // The name is registered, but to the module's own plug-in instead of a proxy.
    EXPECT_EQ(dynamic_cast<LcOpDelayPlugin *>(reader), nullptr);

    // A syntax error does the same (the database reports the file).
    TearDown();
    SetUp();
    Copy("libzupdelay.so", "libzupdelay.so");
    Write("libzupdelay0.cfg", kReaderConfig);
    // The colon after Type is missing, which makes this line the syntax error.
    Write("libzupdelay1.cfg", "Type ePLUGIN_SCENE\n");
    LcOpDB::LoadPlugins(Wide(m_dir), 1);
    EXPECT_TRUE(IsMapped("libzupdelay.so"));
    // Position 0 has a good configuration and still gets no proxy, so the faulty file at position
    // 1 decides for the whole module.
    EXPECT_EQ(Proxy("zupdelay0"), nullptr);
    EXPECT_NE(LcOpDB::GetPluginByName("zupdelay1"), nullptr);
}

TEST_F(DelayLoadTest, RealWorkLoadsTheModuleAndSettingAParameterDoesNot)
{
    struct Case
    {
        const char *m_what;
        std::string m_config;
        // A plain function pointer, so the lambdas in the table must not capture anything.
        void (*m_use)(LcOpDelayPlugin *proxy);
        // Three outcomes: -1 leaves the library unmapped, 0 maps it but the plug-in is refused,
        // and 1 maps it and the proxy has its real plug-in. The two checks in the loop read this
        // as >= 0 and > 0.
        int m_loaded; // the real plug-in is taken over
    };
    const Case cases[] = {
        {"parameter", kReaderConfig,
         [](LcOpDelayPlugin *p) {
             LcOaData value;
             value.SetInt32(9);
             p->SetParameter(0, value);
         },
         -1},
        {"activation", kReaderConfig,
         [](LcOpDelayPlugin *p) {
             // The first reference activates the proxy and so loads the module; Unref brings the
             // count back to the 0 checked for every case.
             p->Ref();
             p->Unref();
         },
         1},
        {"automatic-cache data", kReaderConfig, [](LcOpDelayPlugin *p) { p->ICanSaveAutoCacheData(nullptr); },
         1},
        {"custom option",
         std::string(kReaderConfig) + "CapBits: eCAP_LOAD|eCAP_LOAD_PROGRESS|eCAP_CUSTOM_OPTION\n",
         [](LcOpDelayPlugin *p) { p->DoCustomOption(); }, 0},
    };
    for (const Case &c : cases) {
        TearDown();
        // SetUp empties s_texts, so after the loop only the reports of the last case are left. The
        // final check counts on the custom option case staying last in the table.
        SetUp();
        Copy("libzupdelay.so", "libzupdelay.so");
        Write("libzupdelay0.cfg", c.m_config);
        Write("libzupdelay1.cfg", kIdleConfig);
        LcOpDB::LoadPlugins(Wide(m_dir), 1);
        LcOpDelayPlugin *reader = Proxy("zupdelay0");
        ASSERT_NE(reader, nullptr) << c.m_what;
        c.m_use(reader);
        EXPECT_EQ(IsMapped("libzupdelay.so"), c.m_loaded >= 0) << c.m_what;
        EXPECT_EQ(reader->GetLoadedPlugin() != nullptr, c.m_loaded > 0) << c.m_what;
        EXPECT_EQ(reader->GetActivationCount(), 0) << c.m_what;
    }
    // The custom option's plug-in differed from its description.
    EXPECT_EQ(Count("has unexpected CapBits"), 1);
}
