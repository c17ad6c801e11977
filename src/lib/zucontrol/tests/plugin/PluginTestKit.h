// PluginTestKit: a review state object over a real kernel and plant, a
// private plug-in folder holding a copy of the tests' automation plug-in
// module, and that module's classes entered in the class table of the
// tests' settings store, as an installer enters an outside plug-in.
#pragma once

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "classes/LcAuClassTable.h"
#include "control/tkControlModule.h"
#include "plugin/LcOpPlugin.h"
#include "plugin/tkPluginBinding.h"
#include "plugindb/LcOpDB.h"
#include "registry/LcUSysRegistry.h"
#include "state/StateTestKit.h"
#include "string/LcUWideStringBuffer.h"

namespace plugintest
{

// The classes of the module, by programmatic identifier.
struct TestClass
{
    const char *progId;
    const char *clsid;
};
inline const std::vector<TestClass> &Classes()
{
    static const std::vector<TestClass> classes = {
        {"TkTest.Export", "{5D7E2A10-41C3-4B8E-9A10-6C2D11700001}"},
        {"TkTest.Bare", "{5D7E2A10-41C3-4B8E-9A10-6C2D11700002}"},
        {"TkTest.TwoProps", "{5D7E2A10-41C3-4B8E-9A10-6C2D11700003}"},
        {"TkTest.Props2", "{5D7E2A10-41C3-4B8E-9A10-6C2D11700004}"},
        {"TkTest.FailInit", "{5D7E2A10-41C3-4B8E-9A10-6C2D11700005}"},
    };
    return classes;
}

inline std::u16string Wide(const std::string &s)
{
    return std::u16string(s.begin(), s.end());
}

class PluginFixture : public statetest::StateFixture
{
protected:
    static constexpr const char *kModule = "libzuptkauto.so";

    void SetUp() override
    {
        StateFixture::SetUp();
        if (HasFatalFailure())
            return;
        // The plug-in folder: private, holding a copy of the module.
        m_plugins = m_folder.Path() + "/plugins";
        ASSERT_EQ(mkdir(m_plugins.c_str(), 0700), 0);
        ASSERT_TRUE(Copy(TK_TEST_AUTOMATION_PLUGIN, m_plugins + "/" + kModule));
        std::u16string dir = Wide(m_plugins);
        LcOpDB::LoadPlugins(reinterpret_cast<const unsigned short *>(dir.c_str()), 0);
        for (const TestClass &c : Classes())
            Register(c.progId, c.clsid, kModule);
        m_module = dlopen((m_plugins + "/" + kModule).c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(m_module, nullptr);
    }
    void TearDown() override
    {
        for (const TestClass &c : Classes())
            Unregister(c.progId, c.clsid);
        StateFixture::TearDown();
    }

    static bool Copy(const std::string &from, const std::string &to)
    {
        std::ifstream in(from, std::ios::binary);
        std::ofstream out(to, std::ios::binary);
        out << in.rdbuf();
        return in.good() && out.good() && chmod(to.c_str(), 0700) == 0;
    }

    // The class-table keys of a class whose module is `module`.
    static void Register(const char *progId, const char *clsid, const std::string &module)
    {
        CLSID id;
        ASSERT_TRUE(LcAuClassTable::StringToGuid(clsid, &id));
        ASSERT_TRUE(LcUSysRegistry::SetString(tkControlModule::ProgIdSection(progId).c_str(), "CLSID", clsid,
                                              LcUSysRegistry::eUser));
        ASSERT_TRUE(
            LcUSysRegistry::SetString((tkControlModule::ClassSection(id) + "\\InprocServer32").c_str(),
                                      "Default", module.c_str(), LcUSysRegistry::eUser));
    }
    static void Unregister(const char *progId, const char *clsid)
    {
        CLSID id;
        LcAuClassTable::StringToGuid(clsid, &id);
        const LcUSysRegistry::Mode tree = LcUSysRegistry::eUser | LcUSysRegistry::eWriteDefault;
        std::string root = LcUSysRegistry::GetUserRoot();
        LcUSysRegistry::RegZapKey(tree, (root + "\\" + tkControlModule::ProgIdSection(progId)).c_str());
        LcUSysRegistry::RegZapKey(tree, (root + "\\" + tkControlModule::ClassSection(id)).c_str());
    }

    // CreatePlugin by name through Invoke: the HRESULT and the handle.
    CallResult Create(const char *progId)
    {
        return InvokeName(State(), "CreatePlugin", DISPATCH_METHOD, {LcAuVariant::Str(progId)});
    }

    // What the module's plug-ins were given.
    int AdvisedSites()
    {
        auto f = reinterpret_cast<int (*)()>(dlsym(m_module, "TkTestPluginAdvisedSites"));
        return f ? f() : -1;
    }
    IDispatch *LastSite()
    {
        auto f = reinterpret_cast<IDispatch *(*)()>(dlsym(m_module, "TkTestPluginLastSite"));
        return f ? f() : nullptr;
    }

    std::string m_plugins;
    void *m_module = nullptr;
};

} // namespace plugintest
