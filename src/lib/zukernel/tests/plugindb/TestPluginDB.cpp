// The plug-in database over a real plug-in folder: which files are plug-in
// modules, a module built beside the tests found, entered through its main
// export, configured by its files and chosen for a file by suffix; kernels
// telling its plug-ins; and bad modules, bad configuration files, unsafe
// folders and files of other users that are reported while everything else
// goes on.

#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <clocale>
#include <csignal>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "TkTestSettingsFolder.h"
#include "KernelTestState.h"
#include "box/LcLBox3f.h"
#include "comment/LcOpCommentIt.h"
#include "comment/LcOpCommentList.h"
#include "comment/LcOpCommentPlugin.h"
#include "config/ConfigTestText.h"
#include "error/LcUError.h"
#include "kernel/LcOpKernel.h"
#include "kernel/LcOpKernelPlugins.h"
#include "plugin/LcOpScenePlugin.h"
#include "plugin/LcOpCollidorPlugin.h"
#include "plugin/LcOpInputPlugin.h"
#include "plugindb/LcOpDB.h"
#include "plugindb/LcOpPluginModuleName.h"
#include "platform/LcUSysFilePosix.h"
#include "registry/LcUSysRegistry.h"
#include "resource/LcUResource.h"
#include "scene/LcOpScene.h"
#include "scene/LcOpSceneCreator.h"
#include "standard/LcOpNextCommentIdElement.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideStringBuffer.h"
#include "value/LcOaData.h"

namespace
{

const std::string kModules = std::string(TK_BINARY_DIR) + "/testplugins/";

std::string ReadText(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The errors, warnings and information lines the database posts while it lives.
class Reports
{
public:
    Reports()
    {
        s_active = this;
        LcUError::SetHandler(Take, LcUError::eERROR, "LcOpDB");
        LcUError::SetHandler(Take, LcUError::eWARNING, "LcOpDB");
        LcUError::SetHandler(Take, LcUError::eINFO, "LcOpDB");
    }
    ~Reports()
    {
        LcUError::RemoveHandler(LcUError::eERROR, "LcOpDB");
        LcUError::RemoveHandler(LcUError::eWARNING, "LcOpDB");
        LcUError::RemoveHandler(LcUError::eINFO, "LcOpDB");
        s_active = nullptr;
    }
    // The number of reports that hold text.
    int Count(const std::string &text) const
    {
        int n = 0;
        for (const std::string &t : m_texts)
            n += t.find(text) != std::string::npos;
        return n;
    }
    const std::vector<std::string> &Texts() const { return m_texts; }

private:
    static int Take(int, const LcUComponent *, int, const void *, const char *text)
    {
        if (s_active)
            s_active->m_texts.push_back(text ? text : "");
        return 1;
    }
    static inline Reports *s_active = nullptr;
    std::vector<std::string> m_texts;
};

// A private plug-in folder, the database started, and the resource folders
// the database names kept inside the run's scratch folder.
class PluginDBTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(TkTestSettingsFolder::Path().empty());
        for (const char *name : {"XDG_DATA_HOME", "TK_MACHINE_DATA"}) {
            const char *old = std::getenv(name);
            m_saved_env.push_back({name, old ? old : "", old != nullptr});
        }
        setenv("XDG_DATA_HOME", (TkTestSettingsFolder::Path() + "/data").c_str(), 1);
        setenv("TK_MACHINE_DATA", (TkTestSettingsFolder::Path() + "/share/tarnwick").c_str(), 1);
        const char *tmp = std::getenv("TMPDIR");
        m_dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/tkplugins-XXXXXX";
        ASSERT_NE(mkdtemp(m_dir.data()), nullptr);
        LcOpDB::Initialise();
        m_reports = std::make_unique<Reports>();
    }

    void TearDown() override
    {
        LcOpDB::ReleasePlugins();
        LcOpDB::Terminate();
        m_reports.reset();
        for (const std::string &file : m_files)
            unlink(file.c_str());
        chmod(m_dir.c_str(), 0700);
        rmdir(m_dir.c_str());
        for (const SavedEnv &env : m_saved_env) {
            if (env.m_had)
                setenv(env.m_name, env.m_value.c_str(), 1);
            else
                unsetenv(env.m_name);
        }
    }

    std::string Path(const std::string &name) const { return m_dir + "/" + name; }

    void Copy(const std::string &module, const std::string &name)
    {
        std::string to = Path(name);
        std::ofstream(to, std::ios::binary) << ReadText(kModules + module);
        chmod(to.c_str(), 0755);
        m_files.push_back(to);
    }

    void Write(const std::string &name, const std::string &text)
    {
        std::ofstream(Path(name), std::ios::binary) << text;
        m_files.push_back(Path(name));
    }

    // 1 when a file of the plug-in folder named name is mapped.
    int IsMapped(const std::string &name) const
    {
        return ReadText("/proc/self/maps").find(Path(name)) != std::string::npos;
    }

    struct SavedEnv
    {
        const char *m_name;
        std::string m_value;
        bool m_had;
    };
    std::vector<SavedEnv> m_saved_env;
    std::string m_dir;
    std::vector<std::string> m_files;
    std::unique_ptr<Reports> m_reports;
};

const char kSceneConfig[] = "Type: ePLUGIN_SCENE\n"
                            "CapBits: eCAP_LOAD|eCAP_NO_DELAY\n"
                            "Version: 1\n"
                            "Name: Test models\n"
                            "Format: Test model\n"
                            "Suffix: .tst\n"
                            "Param: Detail level\n"
                            "Id: detail\n"
                            "Int32: 2\n";

} // namespace

TEST(PluginModuleName, OnlyPluginModulesAreMapped)
{
    struct Case
    {
        const char *m_file;
        int m_module;
    };
    const Case cases[] = {
        {"libzupfoo.so", 1},   {"libzupfoores.so", 0}, {"libzupfoores_deu.so", 0}, {"libzupfoo.txt", 0},
        {"libabc.so", 0},      {"libzukernel.so", 0},  {"libzurender.so", 1},      {"libzurenderres.so", 0},
        {"LIBZUPFOO.SO", 1},   {"zupfoo.so", 0},       {"libzupfoo_enu.so", 1},    {"libzupfoo.so.1", 0},
        {"libzupfoo0.cfg", 0}, {"lib.so", 0},          {"libzupcom.so", 1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(LcOpPluginModuleName::IsPluginModule(c.m_file), c.m_module) << c.m_file;

    EXPECT_EQ(LcOpPluginModuleName::GetEntryBase("/dir/libzupfoo.so"), "zupfoo");
    EXPECT_EQ(LcOpPluginModuleName::GetEntryBase("/dir/libzupfoo_enu.so"), "zupfoo");
    EXPECT_EQ(LcOpPluginModuleName::GetEntryBase("/dir/libZupFoo.so"), "zupfoo");
}

TEST_F(PluginDBTest, ModuleIsFoundEnteredConfiguredAndChosenBySuffix)
{
    Copy("libzuptest.so", "libzuptest.so");
    Copy("libzuptest.so", "libzuptestres.so");
    Copy("libzuptest.so", "libzuptestres_deu.so");
    Write("libzuptest0.cfg", kSceneConfig);
    // Position 1 holds a plain plug-in: a configuration of another kind is
    // refused and the plug-in keeps its own defaults.
    Write("libzuptest1.cfg", "Type: ePLUGIN_SCENE\nName: Wrong\n");
    Write("model.tst", "ZUPTEST model");
    Write("other.tst", "something else");

    LcOpDB::LoadPlugins(Wide(m_dir), 1);
    EXPECT_EQ(Utf8(LcOpDB::GetPluginDir().GetString()), m_dir);
    // The module's plug-ins come after the built-in ones.
    const int kFirst = LcOpDB::GetNumBuiltInPlugins();
    ASSERT_EQ(LcOpDB::GetNumPlugins(), kFirst + 2);
    EXPECT_EQ(LcOpDB::GetNumModules(), 1);
    EXPECT_FALSE(IsMapped("libzuptestres.so"));
    EXPECT_FALSE(IsMapped("libzuptestres_deu.so"));
    EXPECT_TRUE(IsMapped("libzuptest.so"));

    // Entered through the main export only.
    LcOpPlugin *scene = LcOpDB::GetPlugin(kFirst);
    EXPECT_STREQ(scene->GetName(), "zuptest");
    EXPECT_STREQ(LcOpDB::GetPlugin(kFirst + 1)->GetName(), "zuptest_gui");
    EXPECT_EQ(LcOpDB::GetPluginByName("zuptest_entry"), nullptr);
    EXPECT_EQ(LcOpDB::GetPluginByName("zuptest"), scene);
    EXPECT_EQ(LcOpDB::GetPluginByName(nullptr), nullptr);

    // Configured by its file.
    LcUWideStringBuffer text;
    scene->GetDisplayName(&text);
    EXPECT_EQ(Utf8(text.GetString()), "Test models");
    ASSERT_EQ(scene->GetNumParameters(), 1);
    LcUStringBuffer id;
    scene->GetParameterId(0, &id);
    EXPECT_STREQ(id.GetString(), "detail");
    LcOpDB::GetPlugin(kFirst + 1)->GetDisplayName(&text);
    EXPECT_EQ(Utf8(text.GetString()), "zuptest_gui");
    EXPECT_EQ(m_reports->Count("Plugin 1 loaded from \"" + Path("libzuptest.so") + "\" has unexpected type"),
              1);

    // Chosen by suffix, and reads the files it understands.
    LcOpFilePlugin *chosen = LcOpDB::FindPluginForFile(Wide("/models/PART.TST"), LcOpPlugin::eCAP_LOAD);
    EXPECT_EQ(chosen, static_cast<LcOpFilePlugin *>(static_cast<LcOpScenePlugin *>(scene)));
    EXPECT_EQ(LcOpDB::FindPluginForFile(Wide("/models/part.obj"), LcOpPlugin::eCAP_LOAD), nullptr);
    EXPECT_EQ(LcOpDB::FindPluginForFile(Wide("/models/part.tst"), 0x80u), nullptr);

    ASSERT_TRUE(LcOpScenePlugin::IsA(scene));
    LcOpScenePlugin *reader = static_cast<LcOpScenePlugin *>(scene);
    EXPECT_EQ(LcOpSceneCreator::GetByName("zuptest"), static_cast<LcOpSceneCreator *>(reader));
    EXPECT_EQ(LcOpSceneCreator::GetByName("zuptest_gui"), nullptr);
    LcOpScene *model = reader->CreateScene(nullptr);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(reader->Load(model, Wide(Path("model.tst")), nullptr), 0);
    EXPECT_EQ(reader->Load(model, Wide(Path("other.tst")), nullptr), 0x100);
    delete model;
    EXPECT_EQ(reader->GetActivationCount(), 0);
}

TEST_F(PluginDBTest, KernelsTellTheModulesPlugins)
{
    Copy("libzuptest.so", "libzuptest.so");
    LcOpDB::LoadPlugins(Wide(m_dir), 1);
    LcOpPlugin *plugin = LcOpDB::GetPluginByName("zuptest");
    ASSERT_NE(plugin, nullptr);
    ASSERT_EQ(LcOpKernelPlugins::Get() != nullptr, true);
    void *out = nullptr;
    ASSERT_EQ(plugin->ExecuteCommand(1, 0, nullptr, nullptr, &out), 1);
    const int *states = static_cast<const int *>(out);

    LcOpKernel::Initialise();
    {
        LcOpKernel kernel;
        EXPECT_EQ(*states, 1);
    }
    EXPECT_EQ(*states, 0);
    LcOpKernel::Terminate();
}

TEST_F(PluginDBTest, BadModulesAndConfigurationsAreReportedAndLoadingGoesOn)
{
    Copy("libzuptest.so", "libzuptest.so");
    Write("libzuptest0.cfg", "Type: ePLUGIN_SCENE\nSuffix: tst\n");
    // A module whose entry posts an error that no handler takes, then throws.
    Copy("libzupfail.so", "libzupfail.so");
    // Not a library at all.
    Write("libzupbroken.so", "not a shared object");
    chmod(Path("libzupbroken.so").c_str(), 0755);
    // A library without an entry of its name.
    Copy("libzuptest.so", "libzupother.so");
    // Not a library either, but its configuration asks for quiet.
    Write("libzupquiet.so", "not a shared object");
    Write("libzupquiet0.cfg", "CapBits: eCAP_IGNORE_LOAD_ERROR\n");

    std::string locale = std::setlocale(LC_ALL, nullptr);
    struct sigaction faults;
    sigaction(SIGSEGV, nullptr, &faults);

    LcOpDB::LoadPlugins(Wide(m_dir), 1);

    // What the failing module changed in the process is put back.
    EXPECT_EQ(std::setlocale(LC_ALL, nullptr), locale);
    struct sigaction after;
    sigaction(SIGSEGV, nullptr, &after);
    EXPECT_EQ((void *)after.sa_handler, (void *)faults.sa_handler);
    EXPECT_EQ(LcOpDB::GetNumPlugins(), LcOpDB::GetNumBuiltInPlugins() + 2);
    EXPECT_NE(LcOpDB::GetPluginByName("zuptest"), nullptr);
    EXPECT_EQ(LcOpDB::GetNumModules(), 1);
    // The bad configuration counts as absent.
    EXPECT_GE(m_reports->Count("Syntax error at line 2 of config file \"" + Path("libzuptest0.cfg") + "\""),
              1);
    LcUWideStringBuffer text;
    LcOpDB::GetPluginByName("zuptest")->GetDisplayName(&text);
    EXPECT_EQ(Utf8(text.GetString()), "zuptest");

    EXPECT_EQ(m_reports->Count("Can't load plugin dll \"" + Path("libzupbroken.so") + "\""), 1);
    EXPECT_EQ(m_reports->Count("libzupquiet.so"), 0);
    EXPECT_EQ(m_reports->Count("Can't find entry point in plugin dll \"" + Path("libzupother.so") + "\""), 1);
    EXPECT_EQ(m_reports->Count("No plugins loaded from plugin dll \"" + Path("libzupother.so") + "\""), 1);
    EXPECT_EQ(m_reports->Count("No plugins loaded from plugin dll \"" + Path("libzupfail.so") + "\""), 1);
}

TEST_F(PluginDBTest, ModulesComeOnlyFromAPrivatePluginFolder)
{
    Copy("libzuptest.so", "libzuptest.so");

    // The built-in plug-ins are registered whatever the folder.
    LcOpDB::LoadPlugins(Wide("relative/plugins"), 1);
    EXPECT_EQ(LcOpDB::GetNumPlugins(), LcOpDB::GetNumBuiltInPlugins());
    EXPECT_EQ(m_reports->Count("is not an absolute path"), 1);

    chmod(m_dir.c_str(), 0777);
    LcOpDB::LoadPlugins(Wide(m_dir), 1);
    EXPECT_EQ(LcOpDB::GetNumPlugins(), LcOpDB::GetNumBuiltInPlugins());
    EXPECT_EQ(m_reports->Count("may be changed by other users"), 1);
    chmod(m_dir.c_str(), 0700);

    // A link to code outside the folder is not followed.
    std::string outside = kModules + "libzuptest.so";
    ASSERT_EQ(symlink(outside.c_str(), Path("libzuplink.so").c_str()), 0);
    m_files.push_back(Path("libzuplink.so"));
    unlink(Path("libzuptest.so").c_str());
    LcOpDB::LoadPlugins(Wide(m_dir), 1);
    EXPECT_EQ(LcOpDB::GetNumPlugins(), LcOpDB::GetNumBuiltInPlugins());
    EXPECT_EQ(m_reports->Count("Can't load plugin dll \"" + Path("libzuplink.so") + "\""), 1);
}

TEST_F(PluginDBTest, ControlModeLoadsOnlyModulesThatAllowIt)
{
    // Control mode stays on for the rest of the process, so this test runs
    // in a child process of its own.
    Copy("libzuptest.so", "libzuptest.so");
    // Written by the child; removed here.
    m_files.push_back(Path("libzuptest0.cfg"));
    EXPECT_EXIT(
        {
            LcOpDB::SetActiveXMode();
            LcOpDB::LoadPlugins(Wide(m_dir), 1);
            int without = LcOpDB::GetNumPlugins();
            LcOpDB::ReleasePlugins();
            Write("libzuptest0.cfg", "DynamicActiveX: YES\n");
            LcOpDB::LoadPlugins(Wide(m_dir), 1);
            int with = LcOpDB::GetNumPlugins();
            // A child that runs the test anew made a folder of its own.
            for (const char *name : {"libzuptest.so", "libzuptest0.cfg"})
                unlink(Path(name).c_str());
            rmdir(m_dir.c_str());
            const int builtIn = LcOpDB::GetNumBuiltInPlugins();
            std::exit(without == builtIn && with == builtIn + 2 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(PluginDBTest, ResourceTextsByModuleAndNumber)
{
    const unsigned short text[] = {'O', 'p', 'e', 'n', 0};
    LcUResource::AddString("zupqel_res_16", text);
    EXPECT_EQ(Utf8(LcOpDB::LookupResourceString("zupqel", 16, 1)), "Open");
    EXPECT_EQ(LcOpDB::LookupResourceString("zupqel", 17, 1), nullptr);
    ASSERT_NE(LcOpKernelPlugins::Get(), nullptr);
    EXPECT_EQ(Utf8(LcOpKernelPlugins::Get()->LookupResourceString("zupqel", 16)), "Open");
}

TEST_F(PluginDBTest, OptionsAreStoredUnderTheIdAndAUserNameValueIsTheDefault)
{
    Copy("libzuptest.so", "libzuptest.so");
    Write("libzuptest0.cfg", kSceneConfig);
    LcOpDB::LoadPlugins(Wide(m_dir), 1);
    LcOpPlugin *plugin = LcOpDB::GetPluginByName("zuptest");
    ASSERT_NE(plugin, nullptr);

    auto Stored = [](const char *name) {
        LcOaData none, value;
        none.SetInt32(-1);
        value.ReadRegistry("Options\\zuptest", name, none, 1);
        return value.GetType() == LcOaData::eTYPE_INT32 ? value.GetInt32() : -2;
    };
    // Nothing stored: the defaults stay and are written under the id.
    EXPECT_EQ(LcOpDB::LoadPluginOptions(plugin), 0);
    EXPECT_EQ(Stored("detail"), 2);

    // A value under the user name is the default of the one under the id.
    std::string key = std::string(LcUSysRegistry::GetUserRoot()) + "\\Options\\zuptest";
    ASSERT_EQ(LcUSysRegistry::RegZapKey(9, key.c_str()), 1);
    LcOaData byUserName;
    byUserName.SetInt32(7);
    byUserName.WriteRegistry("Options\\zuptest", "Detail level", 9);
    EXPECT_EQ(LcOpDB::LoadPluginOptions(plugin), 1);
    LcOaData value;
    plugin->GetParameter(0, &value);
    EXPECT_EQ(value.GetInt32(), 7);
    EXPECT_EQ(Stored("detail"), 7);

    LcOaData changed;
    changed.SetInt32(9);
    plugin->SetParameter(0, changed);
    LcOpDB::SavePluginOptions(plugin);
    EXPECT_EQ(Stored("detail"), 9);
}

TEST_F(PluginDBTest, OptionsEditorGetsItsArgumentsAsTheyAre)
{
    // The install folder holds an editor that writes its arguments, one a
    // line, next to itself.
    std::string install = Path("install");
    ASSERT_EQ(mkdir(install.c_str(), 0700), 0);
    std::string editor = install + "/zuprop";
    std::ofstream(editor)
        << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$(dirname \"$0\")/args\"\n";
    chmod(editor.c_str(), 0700);
    LcUResource::SetInstallDir(Wide(install));

    std::string config = Path("odd \"name\"; $(touch x).cfg");
    EXPECT_EQ(LcOpDB::InvokeOptionsEditor(Wide(config), "zup plugin"), 1);
    EXPECT_EQ(ReadText(install + "/args"), config + "\nzup plugin\n");

    unlink((install + "/args").c_str());
    unlink(editor.c_str());
    rmdir(install.c_str());
    LcUResource::SetInstallDir(nullptr);
    EXPECT_EQ(LcOpDB::InvokeOptionsEditor(Wide(config), "zup plugin"), 0);
}

namespace
{

class SuffixPlugin : public LcOpScenePlugin
{
public:
    SuffixPlugin(const char *name, unsigned bits, const char *suffix) : LcOpScenePlugin(bits, name, 1)
    {
        LcUWideString wide = Wide(suffix);
        SetFormat(nullptr, wide.GetString(), nullptr, nullptr);
    }
};

class KindPlugin : public LcOpPlugin
{
public:
    KindPlugin(PluginType type, unsigned bits, const char *name) : LcOpPlugin(type, bits, name, 1) {}
    void PostLoadPlugin() override { ++m_post_loads; }
    int m_post_loads = 0;
};

// An input device whose pending event the test sets.
class TestInputPlugin : public LcOpInputPlugin
{
public:
    TestInputPlugin() : LcOpInputPlugin(0, "tkinput", 1) {}
    void PostLoadPlugin() override { ++m_post_loads; }
    int m_post_loads = 0;
    int m_pending = 0;

protected:
    int IHasEventPending() override { return m_pending; }
};

} // namespace

TEST_F(PluginDBTest, HostsRegisterPluginsThatAreFoundInRegistrationOrder)
{
    SuffixPlugin *loader = new SuffixPlugin("tkfirst", LcOpPlugin::eCAP_LOAD, ".ifc");
    SuffixPlugin *saver = new SuffixPlugin("tksecond", LcOpPlugin::eCAP_LOAD | LcOpPlugin::eCAP_SAVE, ".ifc");
    TestInputPlugin *input = new TestInputPlugin;
    KindPlugin *property =
        new KindPlugin(LcOpPlugin::ePLUGIN_PROPERTY, LcOpPlugin::eCAP_PROPERTY_TEXT, "tkprop");
    for (LcOpPlugin *plugin : std::initializer_list<LcOpPlugin *>{loader, saver, input, property})
        EXPECT_EQ(LcOpDB::LoadPlugin(plugin, LcOpDB::eLOAD_DEFAULT), 1);

    ASSERT_EQ(LcOpDB::GetNumPlugins(), 4);
    EXPECT_EQ(input->m_post_loads, 1);
    EXPECT_EQ(LcOpDB::FindPluginForFile(Wide("site.IFC"), LcOpPlugin::eCAP_LOAD),
              static_cast<LcOpFilePlugin *>(loader));
    EXPECT_EQ(LcOpDB::FindPluginForFile(Wide("site.ifc"), LcOpPlugin::eCAP_SAVE),
              static_cast<LcOpFilePlugin *>(saver));
    ASSERT_EQ(LcOpDB::GetNumInputPlugins(), 1);
    EXPECT_EQ(LcOpDB::GetInputPlugin(0), input);
    EXPECT_EQ(input->GetType(), LcOpPlugin::ePLUGIN_INPUT);
    EXPECT_EQ(LcOpDB::GetInputPlugin(0)->HasEventPending(), 0);
    input->m_pending = 1;
    EXPECT_EQ(LcOpDB::GetInputPlugin(0)->HasEventPending(), 1);
    EXPECT_NE(LcOpDB::HasPropertyPlugin(LcOpPlugin::eCAP_PROPERTY_TEXT), 0);
    EXPECT_EQ(LcOpDB::HasPropertyPlugin(LcOpPlugin::eCAP_PROPERTY_NAME), 0);
    // Before LoadPlugins no built-in document plug-in is registered, so none
    // is native.
    EXPECT_EQ(LcOpDB::GetTarnwickPlugin(), nullptr);
}

namespace
{

// A user who is neither the tests' user nor root.
constexpr uid_t kOtherUser = 12345;

// Sub-folders a test makes in the plug-in folder, removed with everything
// in them when the test ends.
struct SubFolders
{
    std::vector<std::string> m_paths;
    std::string Make(const std::string &path, mode_t mode, uid_t owner = 0)
    {
        EXPECT_EQ(mkdir(path.c_str(), 0700), 0) << path;
        EXPECT_EQ(chmod(path.c_str(), mode), 0);
        EXPECT_EQ(chown(path.c_str(), owner, (gid_t)-1), 0);
        m_paths.push_back(path);
        return path;
    }
    ~SubFolders()
    {
        for (auto it = m_paths.rbegin(); it != m_paths.rend(); ++it)
            LcUSysFilePosix::RemoveTree(*it);
    }
};

void CopyModule(const std::string &to, mode_t mode = 0755, uid_t owner = 0)
{
    std::ofstream(to, std::ios::binary) << ReadText(kModules + "libzuptest.so");
    ASSERT_EQ(chmod(to.c_str(), mode), 0);
    ASSERT_EQ(chown(to.c_str(), owner, (gid_t)-1), 0);
}

} // namespace

// The plug-in folder and every folder above it must be changeable only by
// the user or root: a folder owned by another user, or a private folder
// inside one that others may write into, is refused; a sticky folder that
// everybody may write into (as /tmp) is accepted above a folder of the
// user's own.
TEST_F(PluginDBTest, PluginFoldersWithinOtherUsersReachAreRefused)
{
    ASSERT_EQ(geteuid(), 0u) << "handing folders to another user needs the tests' root user";
    SubFolders folders;
    struct Case
    {
        const char *m_label;
        std::string m_folder;
    };
    const std::vector<Case> refused = {
        {"folder owned by another user", folders.Make(Path("theirs"), 0700, kOtherUser)},
        {"private folder in a world-writable parent",
         folders.Make(folders.Make(Path("open"), 0777) + "/mine", 0700)},
        {"private folder in a group-writable parent",
         folders.Make(folders.Make(Path("group"), 0775) + "/mine", 0700)},
        {"private folder in a parent of another user",
         folders.Make(folders.Make(Path("parent"), 0755, kOtherUser) + "/mine", 0700)},
    };
    for (const Case &c : refused) {
        SCOPED_TRACE(c.m_label);
        CopyModule(c.m_folder + "/libzuptest.so");
        LcOpDB::LoadPlugins(Wide(c.m_folder), 1);
        EXPECT_EQ(LcOpDB::GetNumModules(), 0);
        EXPECT_EQ(m_reports->Count("Plugin folder \"" + c.m_folder + "\" may be changed by other users"), 1);
    }

    std::string sticky = folders.Make(Path("sticky"), 01777);
    std::string mine = folders.Make(sticky + "/mine", 0700);
    CopyModule(mine + "/libzuptest.so");
    LcOpDB::LoadPlugins(Wide(mine), 1);
    EXPECT_EQ(LcOpDB::GetNumModules(), 1);
    EXPECT_EQ(m_reports->Count("may be changed by other users"), (int)refused.size());
}

// A module owned by another user is not loaded even with its bits closed;
// a configuration file of another user's, or one that others may write,
// is not read; a FIFO in a configuration file's place is reported at once,
// never waited for.
TEST_F(PluginDBTest, ModulesAndConfigurationsOfOtherUsersAreNotUsed)
{
    ASSERT_EQ(geteuid(), 0u) << "handing files to another user needs the tests' root user";
    SubFolders folders;

    std::string foreign = folders.Make(Path("foreign"), 0700);
    CopyModule(foreign + "/libzuptest.so", 0755, kOtherUser);
    LcOpDB::LoadPlugins(Wide(foreign), 1);
    EXPECT_EQ(LcOpDB::GetNumModules(), 0);
    EXPECT_EQ(m_reports->Count("Can't load plugin dll \"" + foreign + "/libzuptest.so\""), 1);

    // A FIFO for the configuration: the load runs in a child that an alarm
    // would end, so a blocking open fails the test instead of hanging it.
    std::string piped = folders.Make(Path("piped"), 0700);
    CopyModule(piped + "/libzuptest.so");
    ASSERT_EQ(mkfifo((piped + "/libzuptest0.cfg").c_str(), 0600), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        alarm(20);
        LcOpDB::LoadPlugins(Wide(piped), 1);
        _exit(m_reports->Count("Can't open config file \"" + piped + "/libzuptest0.cfg\"") >= 1 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0);

    struct Case
    {
        const char *m_label;
        mode_t m_mode;
        uid_t m_owner;
    };
    const std::vector<Case> untrusted = {
        {"configuration of another user", 0644, kOtherUser},
        {"configuration that others may write", 0666, 0},
        {"configuration that the group may write", 0664, 0},
    };
    int loaded = 0;
    for (const Case &c : untrusted) {
        SCOPED_TRACE(c.m_label);
        std::string folder = folders.Make(Path("config" + std::to_string(loaded)), 0700);
        CopyModule(folder + "/libzuptest.so");
        std::string config = folder + "/libzuptest0.cfg";
        std::ofstream(config) << kSceneConfig;
        ASSERT_EQ(chmod(config.c_str(), c.m_mode), 0);
        ASSERT_EQ(chown(config.c_str(), c.m_owner, (gid_t)-1), 0);
        LcOpDB::LoadPlugins(Wide(folder), 1);
        ++loaded;
        EXPECT_EQ(LcOpDB::GetNumModules(), loaded);
        // Reported each time it is looked at: when the module is set up and
        // when its plug-in is configured.
        EXPECT_GE(m_reports->Count("Config file \"" + config + "\" may be changed by other users"), 1);
        // The module keeps its own defaults: the file's display name is not
        // taken.
        LcUWideStringBuffer text;
        for (int i = LcOpDB::GetNumBuiltInPlugins(); i < LcOpDB::GetNumPlugins(); ++i) {
            LcOpDB::GetPlugin(i)->GetDisplayName(&text);
            EXPECT_NE(Utf8(text.GetString()), "Test models");
        }
    }
}

namespace
{

// An iterator of no items, to see what the base does with its creator.
class EmptyCommentIt : public LcOpCommentIt
{
public:
    explicit EmptyCommentIt(LcOpCommentPlugin *creator) : LcOpCommentIt(creator) {}
    EmptyCommentIt(const EmptyCommentIt &other) = default;
    int IsOn() const override { return 0; }
    void Next() override {}
    void *GetItem() const override { return nullptr; }
    const LcOpCommentList *GetComments() const override { return nullptr; }
    void Prepare(int) override {}
    int GetPosition(LcLPos3f *) const override { return 0; }
    int GetBounds(LcLBox3f *) const override { return 0; }
    void GetText(LcUWideStringBuffer *) const override {}
    int GetExtra() const override { return 0; }
};

} // namespace

// A module's comment plug-in is registered as type 7 and supplies its items
// through an iterator that keeps the plug-in active while it lives; the next
// comment identity is raised above every identity the registered comment
// plug-ins know.
TEST_F(PluginDBTest, AModuleSuppliesCommentsThatRaiseTheNextCommentId)
{
    Copy("libzupcomment.so", "libzupcomment.so");
    LcOpDB::LoadPlugins(Wide(m_dir), 1);
    LcOpPlugin *plugin = LcOpDB::GetPluginByName("zupcomment");
    ASSERT_NE(plugin, nullptr);
    EXPECT_EQ(plugin->GetType(), LcOpPlugin::ePLUGIN_COMMENT);
    ASSERT_TRUE(LcOpCommentPlugin::IsA(plugin));
    LcOpCommentPlugin *comments = static_cast<LcOpCommentPlugin *>(plugin);
    LcUWideStringBuffer name;
    comments->GetUserString(&name);
    EXPECT_EQ(Utf8(name.GetString()), "Test comments");
    EXPECT_EQ(comments->NotifyLock(nullptr, nullptr), nullptr);

    KernelTestState state;
    EXPECT_EQ(comments->IsActive(), 0);
    std::unique_ptr<LcOpCommentIt> it(comments->Begin(&state));
    ASSERT_NE(it, nullptr);
    EXPECT_EQ(it->GetCreator(), comments);
    EXPECT_EQ(comments->GetActivationCount(), 1);
    struct Item
    {
        std::vector<std::uint64_t> ids;
        int has_position;
        int has_bounds;
        const char *text;
    } items[] = {{{5}, 0, 0, "item 0"}, {{}, 1, 0, "item 1"}, {{9, 2}, 0, 1, "item 2"}};
    for (const Item &item : items) {
        ASSERT_NE(it->IsOn(), 0);
        const LcOpCommentList *list = it->GetComments();
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->Size(), int(item.ids.size()));
        for (size_t i = 0; i < item.ids.size(); ++i)
            EXPECT_EQ((*list)[int(i)]->GetId(), item.ids[i]);
        LcLPos3f position;
        LcLBox3f box;
        EXPECT_EQ(it->GetPosition(&position), item.has_position) << item.text;
        EXPECT_EQ(it->GetBounds(&box), item.has_bounds) << item.text;
        it->Prepare(0);
        LcUWideStringBuffer text;
        it->GetText(&text);
        EXPECT_EQ(Utf8(text.GetString()), item.text);
        it->Next();
    }
    EXPECT_EQ(it->IsOn(), 0);
    {
        // A copy takes a reference of its own.
        EmptyCommentIt first(comments);
        EmptyCommentIt second(first);
        EXPECT_EQ(second.GetCreator(), comments);
        EXPECT_EQ(comments->GetActivationCount(), 3);
    }
    EXPECT_EQ(comments->GetActivationCount(), 1);
    it.reset();
    EXPECT_EQ(comments->IsActive(), 0) << "deleting the iterator releases its reference";

    struct Case
    {
        int stored; // -1: no element
        std::uint64_t expected;
    } cases[] = {{-1, 10}, {7, 10}, {9, 10}, {12, 12}};
    for (const Case &c : cases) {
        KernelTestState refreshed;
        if (c.stored >= 0)
            LcOpNextCommentIdElement::Require(refreshed.Elements())->EditId() = (std::uint64_t)c.stored;
        LcOpNextCommentIdElement::Refresh(&refreshed);
        const LcOpNextCommentIdElement *element = LcOpNextCommentIdElement::Get(&refreshed);
        ASSERT_NE(element, nullptr);
        EXPECT_EQ(element->GetId(), c.expected) << c.stored;
    }
    EXPECT_EQ(comments->IsActive(), 0);
}

namespace
{

// An interference-test filter of the test's own.
class TestCollidorPlugin : public LcOpCollidorPlugin
{
public:
    TestCollidorPlugin() : LcOpCollidorPlugin(0, "tkclash", 1) {}
    void GetDescription(LcUWideString *) override {}
    void PostLoadPlugin() override { ++m_post_loads; }
    int m_post_loads = 0;
};

} // namespace

// An interference-test plug-in gets its rule adaptor right behind it: the
// adaptor is appended without a report of its own or a post-load call, and
// the database says it made it.
TEST_F(PluginDBTest, AnAdaptorStandsRightBehindThePluginItWraps)
{
    TestCollidorPlugin *clash = new TestCollidorPlugin;
    ASSERT_EQ(LcOpDB::LoadPlugin(clash, LcOpDB::eLOAD_DEFAULT), 1);
    ASSERT_EQ(LcOpDB::GetNumPlugins(), 2);
    EXPECT_EQ(LcOpDB::GetPlugin(0), clash);
    EXPECT_EQ(LcOpDB::GetPlugin(1)->GetType(), LcOpPlugin::ePLUGIN_RULE);
    EXPECT_EQ(clash->m_post_loads, 1);
    EXPECT_EQ(m_reports->Count("Loaded plugin"), 1);
    EXPECT_EQ(m_reports->Count("Loaded plugin tkclash"), 1);
    EXPECT_EQ(m_reports->Count("Create collidor->rule adapter plugin for tkclash"), 1);
}
