// The control's module and object: class objects, registration in the
// settings store, the single-instance rule and the process components'
// start and stop.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <string>

#include "ControlTestKit.h"
#include "ItkScriptParser.h"
#include "TkTestSetup.h"
#include "control/ControlStartup.h"
#include "error/LcUError.h"
#include "export/LcOpExportPlugin.h"
#include "imageformat/LcOpImageFormatPlugin.h"
#include "plugindb/LcOpDB.h"
#include "registry/LcUSysRegistry.h"
#include "string/LcUStringBuffer.h"

using namespace controltest;

namespace
{
// The test display started by the first test that needs it ends with the
// test process.
const TkTestSetup kDisplay(nullptr, TkTestDisplay::Stop);

// {C1F7E2A4-7C9B-4BE5-8E53-0E1A2F5C7D10}: the version-independent control
// of the type library, which the library has no class object for.
constexpr CLSID kVerIndependentControl = {
    0xC1F7E2A4, 0x7C9B, 0x4BE5, {0x8E, 0x53, 0x0E, 0x1A, 0x2F, 0x5C, 0x7D, 0x10}};

int g_last_id = -100;
int SeenHandler(int, const LcUComponent *, int id, const void *, const char *)
{
    g_last_id = id;
    return 7;
}

std::string Read(const std::string &section, const char *name)
{
    LcUStringBuffer out;
    LcUSysRegistry::GetString(section.c_str(), name, nullptr, &out, LcUSysRegistry::eUser);
    return out.GetString() ? out.GetString() : "<none>";
}
} // namespace

TEST(ControlModule, ClassObjectsAnswerOnlyTheTable)
{
    void *p = nullptr;
    EXPECT_EQ(DllGetClassObject(kVerIndependentControl, IID_IClassFactory, &p), CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(DllGetClassObject(CLSID_tkControl, IID_IClassFactory, nullptr), E_POINTER);
    ASSERT_EQ(DllGetClassObject(CLSID_tkControl, IID_IClassFactory, &p), S_OK);
    auto *factory = static_cast<IClassFactory *>(p);
    // The same class object is kept and handed out again.
    void *again = nullptr;
    ASSERT_EQ(DllGetClassObject(CLSID_tkControl, IID_IUnknown, &again), S_OK);
    EXPECT_EQ(static_cast<IUnknown *>(again), static_cast<IUnknown *>(factory));
    static_cast<IUnknown *>(again)->Release();
    factory->Release();
    EXPECT_EQ(DllCanUnloadNow(), S_FALSE);
}

TEST(ControlModule, RegistrationTwiceLeavesOneSetOfKeysAndUnregistrationRemovesThem)
{
    const std::string clsidKey = tkControlModule::ClassSection(CLSID_tkControl);
    // A stale value under the class key goes with a new registration.
    LcUSysRegistry::SetString(clsidKey.c_str(), "Stale", "x", LcUSysRegistry::eUser);
    ASSERT_EQ(DllRegisterServer(), S_OK);
    ASSERT_EQ(DllRegisterServer(), S_OK);
    EXPECT_EQ(Read(clsidKey, "Stale"), "<none>");
    EXPECT_EQ(Read(clsidKey, "Default"), "Tarnwick Full Control 4");
    EXPECT_EQ(Read(clsidKey + "\\InprocServer32", "Default"), tkControlModule::GetModulePath());
    EXPECT_NE(tkControlModule::GetModulePath().find("libzucontrol.so"), std::string::npos);
    EXPECT_EQ(Read(clsidKey + "\\InprocServer32", "ThreadingModel"), "Apartment");
    EXPECT_EQ(Read(clsidKey + "\\MiscStatus\\1", "Default"), "131473");
    EXPECT_EQ(Read(clsidKey + "\\TypeLib", "Default"), "{15F972DF-D9EA-4b41-B21D-977E9FE924A7}");
    EXPECT_EQ(Read(clsidKey + "\\ToolboxBitmap32", "Default"), tkControlModule::GetModulePath() + ", 101");
    EXPECT_EQ(Read(tkControlModule::ProgIdSection("TarnwickFullCtrlAPI.tkControl") + "\\CurVer", "Default"),
              "TarnwickFullCtrlAPI.tkControl.4");
    EXPECT_EQ(Read(tkControlModule::ProgIdSection("TarnwickFullCtrlAPI.tkControl.4") + "\\CLSID", "Default"),
              "{7200DAC7-737B-41ae-8474-261FE3D40D7A}");
    EXPECT_EQ(Read(tkControlModule::ProgIdSection("TarnwickFullCtrlAPI.tkOpState.4"), "Default"),
              "Tarnwick State object");
    EXPECT_EQ(
        Read(tkControlModule::ClassSection(CLSID_tkUtilityObject) + "\\VersionIndependentProgID", "Default"),
        "TarnwickFullCtrlAPI.tkUtilityObject");
    EXPECT_EQ(Read(tkControlModule::ClassSection(CLSID_tkControlProp), "Default"), "tkControlProp Class");

    // Unregistering removes both programmatic identifiers and the class key
    // of every class, never the root of the class keys.
    LcUSysRegistry::SetString("Classes\\CLSID", "Keep", "1", LcUSysRegistry::eUser);
    ASSERT_EQ(DllUnregisterServer(), S_OK);
    EXPECT_EQ(Read(clsidKey, "Default"), "<none>");
    EXPECT_EQ(Read(clsidKey + "\\InprocServer32", "Default"), "<none>");
    EXPECT_EQ(Read(tkControlModule::ProgIdSection("TarnwickFullCtrlAPI.tkControl"), "Default"), "<none>");
    EXPECT_EQ(Read(tkControlModule::ProgIdSection("TarnwickFullCtrlAPI.tkScriptParser.4"), "Default"),
              "<none>");
    EXPECT_EQ(Read("Classes\\CLSID", "Keep"), "1");
    // Unregistering again ignores that nothing is there.
    EXPECT_EQ(DllUnregisterServer(), S_OK);
}

// After registration a host creates every class of the table by either
// programmatic identifier, the version-independent one as well as the
// versioned one.
TEST(ControlModule, HostsCreateTheClassesByEitherProgrammaticIdentifier)
{
    ASSERT_EQ(DllRegisterServer(), S_OK);
    struct Case
    {
        const char *name;
        CLSID clsid;
    } cases[] = {
        {"TarnwickFullCtrlAPI.tkControl", CLSID_tkControl},
        {"TarnwickFullCtrlAPI.tkControl.4", CLSID_tkControl},
        {"TarnwickFullCtrlAPI.tkControlProp", CLSID_tkControlProp},
        {"TarnwickFullCtrlAPI.tkOpState", CLSID_tkOpState},
        {"TarnwickFullCtrlAPI.tkScriptParser", CLSID_tkScriptParser},
        {"TarnwickFullCtrlAPI.tkScriptParser.4", CLSID_tkScriptParser},
        {"TarnwickFullCtrlAPI.tkUtilityObject", CLSID_tkUtilityObject},
    };
    for (const Case &c : cases) {
        CLSID found = GUID_NULL;
        ASSERT_TRUE(LcAuClassTable::CLSIDFromProgID(c.name, &found)) << c.name;
        EXPECT_TRUE(found == c.clsid) << c.name;
    }
    void *p = nullptr;
    ASSERT_EQ(LcAuClassTable::CreateInstance("TarnwickFullCtrlAPI.tkScriptParser", IID_ItkScriptParser, &p),
              S_OK);
    static_cast<IUnknown *>(p)->Release();
    ASSERT_TRUE(StartDisplay());
    ASSERT_EQ(LcAuClassTable::CreateInstance("TarnwickFullCtrlAPI.tkControl", IID_ItkControl5, &p), S_OK);
    static_cast<IUnknown *>(p)->Release();
    // The version-independent key names the current version.
    EXPECT_EQ(
        Read(tkControlModule::ProgIdSection("TarnwickFullCtrlAPI.tkScriptParser") + "\\CLSID", "Default"),
        "{775F9DA4-D7BE-4D67-96BC-DEE06B53F903}");
    ASSERT_EQ(DllUnregisterServer(), S_OK);
}

TEST(ControlModule, OpenGLFailureReportTurnsAccelerationOffAndOtherReportsPassOn)
{
    LcUError::Handler before = LcUError::GetHandler(-1, nullptr, -1);
    LcUError::SetHandler(SeenHandler, -1, nullptr, -1);
    tkControlModule::InstallControlErrorHandler();
    LcUSysRegistry::SetInt32("OpenGL", "Acceleration", 1, 11);
    LcUComponent glwnd;
    glwnd.Initialise("LcOmGLWnd", "test");
    int shown = tkControlModule::GetOpenGLFailureCount();
    EXPECT_EQ(tkControlModule::ControlErrorHandler(0, &glwnd, 3, nullptr, "no pixel format"), 1);
    EXPECT_EQ(LcUSysRegistry::GetInt32("OpenGL", "Acceleration", -1, 11), 2);
    EXPECT_EQ(tkControlModule::GetOpenGLFailureCount(), shown + 1);
    EXPECT_EQ(g_last_id, -100);
    // Another identifier of the same component reaches the earlier handler.
    EXPECT_EQ(tkControlModule::ControlErrorHandler(0, &glwnd, 4, nullptr, "other"), 7);
    EXPECT_EQ(g_last_id, 4);
    tkControlModule::RemoveControlErrorHandler();
    EXPECT_EQ(LcUError::GetHandler(-1, nullptr, -1), SeenHandler);
    LcUError::SetHandler(before, -1, nullptr, -1);
    glwnd.Terminate();
}


TEST(ControlObject, SecondControlIsRefusedAndCountsStayRight)
{
    ASSERT_TRUE(StartDisplay());
    void *first = nullptr;
    ASSERT_EQ(LcAuClassTable::CreateInstance("TarnwickFullCtrlAPI.tkControl.4", IID_IDispatch, &first), S_OK);
    EXPECT_EQ(tkControl::GetInstanceCount(), 1);
    EXPECT_EQ(tkControl::GetLiveCount(), 1);
    EXPECT_TRUE(IsControlModuleStarted());
    // The start-up offers the image export and its bitmap format to scripts.
    EXPECT_TRUE(LcOpExportPlugin::IsA(LcOpDB::GetPluginByName("zupimage")));
    EXPECT_TRUE(LcOpImageFormatPlugin::IsA(LcOpDB::GetPluginByName("zupvbmp")));
    void *second = reinterpret_cast<void *>(1);
    EXPECT_EQ(LcAuClassTable::CreateInstance(CLSID_tkControl, IID_IDispatch, &second), E_FAIL);
    EXPECT_EQ(second, nullptr);
    EXPECT_EQ(tkControl::GetInstanceCount(), 1);
    EXPECT_EQ(tkControl::GetLiveCount(), 1);
    EXPECT_TRUE(IsControlModuleStarted());
    // A control released without ever getting a window leaves no kernel and
    // stops the process components.
    static_cast<IDispatch *>(first)->Release();
    EXPECT_EQ(tkControl::GetInstanceCount(), 0);
    EXPECT_EQ(tkControl::GetLiveCount(), 0);
    EXPECT_FALSE(IsControlModuleStarted());
    // A new one can be made and starts them again.
    ASSERT_EQ(LcAuClassTable::CreateInstance(CLSID_tkControl, IID_ItkControl5, &first), S_OK);
    EXPECT_TRUE(IsControlModuleStarted());
    static_cast<ItkControl5 *>(first)->Release();
    EXPECT_FALSE(IsControlModuleStarted());
}

TEST(ControlObject, AHostFindsTheClassObjectThroughTheLibrarysExports)
{
    ASSERT_TRUE(StartDisplay());
    void *library = dlopen(tkControlModule::GetModulePath().c_str(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(library, nullptr) << dlerror();
    using GetClassObject = HRESULT (*)(REFCLSID, REFIID, void **);
    auto get = reinterpret_cast<GetClassObject>(dlsym(library, "DllGetClassObject"));
    ASSERT_NE(get, nullptr);
    ASSERT_NE(dlsym(library, "DllRegisterServer"), nullptr);
    ASSERT_NE(dlsym(library, "DllUnregisterServer"), nullptr);
    ASSERT_NE(dlsym(library, "DllCanUnloadNow"), nullptr);
    void *p = nullptr;
    ASSERT_EQ(get(CLSID_tkControl, IID_IClassFactory, &p), S_OK);
    auto *factory = static_cast<IClassFactory *>(p);
    // The layer's objects cannot be aggregated.
    void *made = nullptr;
    EXPECT_EQ(factory->CreateInstance(reinterpret_cast<IUnknown *>(factory), IID_IUnknown, &made),
              CLASS_E_NOAGGREGATION);
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_ItkControl5, &made), S_OK);
    EXPECT_EQ(tkControl::GetInstanceCount(), 1);
    static_cast<ItkControl5 *>(made)->Release();
    factory->Release();
    EXPECT_EQ(tkControl::GetInstanceCount(), 0);
    dlclose(library);
}
