// The control library's module layer: class table, class objects, keys in
// the settings store and the process-wide error handling.
#include "control/tkControlModule.h"

#include <dlfcn.h>

#include <atomic>
#include <vector>

#include "classes/LcAuClassTable.h"
#include "error/LcOcomErr.h"
#include "error/LcOcomErrorSource.h"
#include "error/LcUComponent.h"
#include "error/LcUError.h"
#include "errorhandler/LcOpSecurity.h"
#include "registry/LcUSysRegistry.h"

namespace
{
// The registry value that turns hardware acceleration off at the next start.
constexpr int kAccelerationOff = 2;
// The report of a window that could not render with OpenGL.
constexpr const char *kGLWndComponent = "LcOmGLWnd";
constexpr int kGLWndRenderFailed = 3;
constexpr const char *kTitle = "Tarnwick";
// Mode 11 of the settings store: the user copy, the default written back,
// older versions searched.
constexpr LcUSysRegistry::Mode kSettingsMode = 11;
// The user copy, for key removal.
constexpr LcUSysRegistry::Mode kUserTree = 9;
constexpr const char *kDefaultValue = "Default";
constexpr const char *kClasses = "Classes";
// The description of the classes whose keys the module writes itself.
constexpr const char *kStateDescription = "Tarnwick State object";

// The standard component categories the control implements: safe for
// initialising, safe for scripting, insertable, control, programmable.
constexpr const char *kControlCategories[] = {
    "{7DD95802-9882-11CF-9FA9-00AA006C42C4}", "{7DD95801-9882-11CF-9FA9-00AA006C42C4}",
    "{40FC6ED3-2438-11CF-A3DB-080036F12502}", "{40FC6ED4-2438-11CF-A3DB-080036F12502}",
    "{40FC6ED5-2438-11CF-A3DB-080036F12502}"};

// The replacement map of the control's and the property page's scripts.
struct Replacement
{
    const char *key;
    const char *value;
};
constexpr Replacement kReplacements[] = {
    {"TKREG_CONTROL", "tkControl"},
    {"TKREG_CONTROLPROP", "tkControlProp"},
    {"TKREG_RELEASE_NDX", "4"},
    {"TKREG_CONTROL_UUID", "7200DAC7-737B-41ae-8474-261FE3D40D7A"},
    {"TKREG_CONTROLPROP_UUID", "6EE06507-CA6F-4b5c-B95B-EDCDB587062C"},
    {"TKREG_API_LIB_UUID", "15F972DF-D9EA-4b41-B21D-977E9FE924A7"},
    {"TKREG_CONTROL_NAME", "Tarnwick Full Control 4"},
    {"TKREG_PROG", "TarnwickFullCtrlAPI"},
};

std::string Replace(const char *text)
{
    std::string out;
    for (const char *p = text; *p;) {
        if (*p != '%') {
            out += *p++;
            continue;
        }
        const char *end = std::strchr(p + 1, '%');
        if (!end) {
            out += p;
            break;
        }
        std::string key(p + 1, end);
        if (key == "MODULE") {
            out += tkControlModule::GetModulePath();
        } else {
            bool found = false;
            for (const Replacement &r : kReplacements)
                if (key == r.key) {
                    out += r.value;
                    found = true;
                }
            if (!found)
                out += "%" + key + "%";
        }
        p = end + 1;
    }
    return out;
}

// One row of the class table.
enum Registration
{
    eCONTROL_SCRIPT,  // registry script 102
    ePROPPAGE_SCRIPT, // registry script 107
    eMODULE_ENTRIES   // class entries written by the module
};
struct Row
{
    CLSID clsid;
    const char *progId;      // versioned
    const char *indepProgId; // version-independent
    Registration registration;
    bool aggregation;
    tkControlModule::Creator creator;
    IClassFactory *factory;
};

std::vector<Row> &Rows()
{
    static std::vector<Row> rows = {
        {CLSID_tkControl, "TarnwickFullCtrlAPI.tkControl.4", "TarnwickFullCtrlAPI.tkControl", eCONTROL_SCRIPT,
         true, nullptr, nullptr},
        {CLSID_tkControlProp, "TarnwickFullCtrlAPI.tkControlProp.4", "TarnwickFullCtrlAPI.tkControlProp",
         ePROPPAGE_SCRIPT, true, nullptr, nullptr},
        {CLSID_tkOpState, "TarnwickFullCtrlAPI.tkOpState.4", "TarnwickFullCtrlAPI.tkOpState", eMODULE_ENTRIES,
         false, nullptr, nullptr},
        {CLSID_tkScriptParser, "TarnwickFullCtrlAPI.tkScriptParser.4", "TarnwickFullCtrlAPI.tkScriptParser",
         eMODULE_ENTRIES, true, nullptr, nullptr},
        {CLSID_tkUtilityObject, "TarnwickFullCtrlAPI.tkUtilityObject.4",
         "TarnwickFullCtrlAPI.tkUtilityObject", eMODULE_ENTRIES, false, nullptr, nullptr},
    };
    return rows;
}

std::mutex &ClassObjectLock()
{
    static std::mutex m;
    return m;
}

// The class object of a row: creates through the row's creator.
class ClassFactory : public IClassFactory, protected LcAuRefCounted
{
public:
    explicit ClassFactory(const Row *row) : m_row(row) {}
    HRESULT QueryInterface(REFIID iid, void **out) override
    {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        if (iid != IID_IUnknown && iid != IID_IClassFactory)
            return E_NOINTERFACE;
        *out = static_cast<IClassFactory *>(this);
        AddRef();
        return S_OK;
    }
    std::uint32_t AddRef() override { return AddRefImpl(); }
    std::uint32_t Release() override
    {
        std::uint32_t n = ReleaseImpl();
        if (n == 0)
            delete this;
        return n;
    }
    HRESULT CreateInstance(IUnknown *outer, REFIID iid, void **out) override
    {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        // The layer's objects have no inner unknown to hand an aggregating
        // object; aggregation is refused for every class.
        if (outer)
            return CLASS_E_NOAGGREGATION;
        tkControlModule::Creator creator = m_row->creator;
        if (!creator)
            return CLASS_E_CLASSNOTAVAILABLE;
        return creator(iid, out);
    }
    HRESULT LockServer(int) override { return S_OK; }

private:
    const Row *m_row;
};

// The in-process entry of a row: creation through the class table.
template <int Index>
HRESULT CreateRow(REFIID iid, void **out)
{
    tkControlModule::Creator creator = Rows()[Index].creator;
    if (!creator) {
        if (out)
            *out = nullptr;
        return CLASS_E_CLASSNOTAVAILABLE;
    }
    return creator(iid, out);
}
constexpr LcAuClassTable::Factory kRowFactories[] = {CreateRow<0>, CreateRow<1>, CreateRow<2>, CreateRow<3>,
                                                     CreateRow<4>};

// Every row is in the automation layer's class table from the library's
// load, so that its keys can be registered and hosts of this process find
// it by either identifier.
const bool kRowsAdded = [] {
    for (std::size_t i = 0; i < Rows().size(); ++i)
        LcAuClassTable::AddClass(Rows()[i].clsid, Rows()[i].progId, kRowFactories[i], Rows()[i].indepProgId);
    return true;
}();

std::once_flag g_attached;
bool g_error_started = false;
LcUError::Handler g_previous_handler = nullptr;
bool g_control_handler_installed = false;
std::mutex g_text_lock;
std::string g_gl_failure_text =
    "The OpenGL graphics card driver on your computer is not functioning correctly. Hardware acceleration "
    "has been disabled. Please restart Tarnwick. Reboot and/or reinstall the graphics card driver before "
    "reenabling hardware acceleration.";
std::atomic<int> g_gl_failures{0};

// The module's default handler: every report goes to the kernel's GUI
// handler.
int DefaultHandler(int severity, const LcUComponent *component, int id, const void *data, const char *message)
{
    return LcOpSecurity::BasicGUIErrorHandler(severity, component, id, data, message);
}

void ModuleAnchor() {}

// Settings-store writes of one key: its default value and named values.
bool SetValue(const std::string &section, const char *name, const std::string &value)
{
    return LcUSysRegistry::SetString(section.c_str(), name, value.c_str(), LcUSysRegistry::eUser) != 0;
}

bool ZapKey(const std::string &section)
{
    std::string full = std::string(LcUSysRegistry::GetUserRoot()) + "\\" + section;
    return LcUSysRegistry::RegZapKey(kUserTree, full.c_str()) != 0;
}

// Registry script 102 or 107 with the replacement map.
bool RunScript(const Row &row, bool control)
{
    const char *nameKey = control ? "%TKREG_CONTROL_NAME%" : "%TKREG_CONTROLPROP% Class";
    const char *objectKey = control ? "%TKREG_CONTROL%" : "%TKREG_CONTROLPROP%";
    const char *uuidKey = control ? "{%TKREG_CONTROL_UUID%}" : "{%TKREG_CONTROLPROP_UUID%}";
    std::string name = Replace(nameKey);
    std::string uuid = Replace(uuidKey);
    std::string prog = Replace((std::string("%TKREG_PROG%.") + objectKey + ".%TKREG_RELEASE_NDX%").c_str());
    std::string indep = Replace((std::string("%TKREG_PROG%.") + objectKey).c_str());
    std::string progSection = tkControlModule::ProgIdSection(prog.c_str());
    std::string indepSection = tkControlModule::ProgIdSection(indep.c_str());
    std::string classSection = tkControlModule::ClassSection(row.clsid);
    bool ok =
        SetValue(progSection, kDefaultValue, name) && SetValue(progSection + "\\CLSID", kDefaultValue, uuid);
    if (ok && control)
        ok = SetValue(progSection + "\\Insertable", kDefaultValue, "");
    ok = ok && SetValue(indepSection, kDefaultValue, name) &&
         SetValue(indepSection + "\\CLSID", kDefaultValue, uuid) &&
         SetValue(indepSection + "\\CurVer", kDefaultValue, prog);
    // The class key is replaced whole.
    ZapKey(classSection);
    ok = ok && SetValue(classSection, kDefaultValue, name) &&
         SetValue(classSection + "\\Programmable", kDefaultValue, "") &&
         SetValue(classSection + "\\InprocServer32", kDefaultValue, Replace("%MODULE%")) &&
         SetValue(classSection + "\\InprocServer32", "ThreadingModel", "Apartment");
    if (ok && control)
        ok = SetValue(classSection + "\\ProgID", kDefaultValue, prog) &&
             SetValue(classSection + "\\VersionIndependentProgID", kDefaultValue, indep) &&
             SetValue(classSection + "\\Control", kDefaultValue, "") &&
             SetValue(classSection + "\\Insertable", kDefaultValue, "") &&
             SetValue(classSection + "\\ToolboxBitmap32", kDefaultValue, Replace("%MODULE%, 101")) &&
             SetValue(classSection + "\\MiscStatus", kDefaultValue, "0") &&
             SetValue(classSection + "\\MiscStatus\\1", kDefaultValue, "131473") &&
             SetValue(classSection + "\\TypeLib", kDefaultValue, Replace("{%TKREG_API_LIB_UUID%}")) &&
             SetValue(classSection + "\\Version", kDefaultValue, "1.0");
    return ok;
}

void RemoveScript(const Row &row)
{
    ZapKey(tkControlModule::ProgIdSection(row.progId));
    ZapKey(tkControlModule::ProgIdSection(row.indepProgId));
    ZapKey(tkControlModule::ClassSection(row.clsid));
}

// The class entries the module writes for the state object, the script
// parser and the utility object.
bool WriteModuleEntries(const Row &row)
{
    std::string guid = LcAuClassTable::GuidToString(row.clsid);
    std::string progSection = tkControlModule::ProgIdSection(row.progId);
    if (!SetValue(progSection, kDefaultValue, kStateDescription) ||
        !SetValue(progSection + "\\CLSID", kDefaultValue, guid))
        return false;
    std::string indepSection = tkControlModule::ProgIdSection(row.indepProgId);
    if (!SetValue(indepSection, kDefaultValue, kStateDescription) ||
        !SetValue(indepSection + "\\CLSID", kDefaultValue, guid))
        return false;
    std::string classSection = tkControlModule::ClassSection(row.clsid);
    return SetValue(classSection, kDefaultValue, kStateDescription) &&
           SetValue(classSection + "\\ProgID", kDefaultValue, row.progId) &&
           SetValue(classSection + "\\VersionIndependentProgID", kDefaultValue, row.indepProgId) &&
           SetValue(classSection + "\\InprocServer32", kDefaultValue, tkControlModule::GetModulePath()) &&
           SetValue(classSection + "\\InprocServer32", "ThreadingModel", "Apartment");
}

// A registry failure as an HRESULT of the Win32 facility.
constexpr HRESULT kRegistryWriteFailed = static_cast<HRESULT>(0x80070000u | 1010u);
} // namespace

void tkControlModule::Attach()
{
    std::call_once(g_attached, [] {
        GetStartupLock();
        GetOpenLock();
        if (!LcUError::IsInitialised()) {
            LcUError::Initialise();
            g_error_started = true;
            if (!LcUError::GetHandler(-1, nullptr, -1))
                LcUError::SetHandler(DefaultHandler, -1, nullptr, -1);
        }
    });
}

void tkControlModule::Detach()
{
    SetErrorLocalisationSet(nullptr);
    if (g_error_started) {
        LcUError::Terminate();
        g_error_started = false;
    }
    std::lock_guard<std::mutex> lock(ClassObjectLock());
    for (Row &row : Rows())
        if (row.factory) {
            row.factory->Release();
            row.factory = nullptr;
        }
}

void tkControlModule::SetCreator(REFCLSID clsid, Creator creator)
{
    for (Row &row : Rows())
        if (row.clsid == clsid)
            row.creator = creator;
}

HRESULT tkControlModule::GetClassObject(REFCLSID clsid, REFIID iid, void **out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    Attach();
    // The class objects live until the process ends, as a library's do
    // until its detach.
    static struct ReleaseAtExit
    {
        ~ReleaseAtExit()
        {
            for (Row &row : Rows())
                if (row.factory) {
                    row.factory->Release();
                    row.factory = nullptr;
                }
        }
    } releaseAtExit;
    std::lock_guard<std::mutex> lock(ClassObjectLock());
    for (Row &row : Rows()) {
        if (row.clsid != clsid)
            continue;
        if (!row.factory)
            row.factory = new ClassFactory(&row);
        return row.factory->QueryInterface(iid, out);
    }
    return CLASS_E_CLASSNOTAVAILABLE;
}

HRESULT tkControlModule::RegisterServer()
{
    Attach();
    // A host may register before it has started the settings store.
    LcUSysRegistry::Scope store;
    for (const Row &row : Rows()) {
        bool ok = false;
        switch (row.registration) {
        case eCONTROL_SCRIPT:
            ok = RunScript(row, true);
            if (ok) {
                std::string categories = ClassSection(row.clsid) + "\\Implemented Categories";
                for (const char *cat : kControlCategories)
                    ok = ok && SetValue(categories + "\\" + cat, kDefaultValue, "");
            }
            break;
        case ePROPPAGE_SCRIPT:
            ok = RunScript(row, false);
            break;
        case eMODULE_ENTRIES:
            ok = WriteModuleEntries(row);
            break;
        }
        // The automation layer's keys of the class, which the look-up by
        // either programmatic identifier reads.
        ok = ok && LcAuClassTable::RegisterServer(row.clsid);
        if (!ok)
            return kRegistryWriteFailed;
    }
    // The type library stands beside the library as its member tables;
    // there is nothing further to register for it.
    return S_OK;
}

HRESULT tkControlModule::UnregisterServer()
{
    Attach();
    LcUSysRegistry::Scope store;
    for (const Row &row : Rows())
        RemoveScript(row);
    return S_OK;
}

std::string tkControlModule::GetModulePath()
{
    Dl_info info;
    if (dladdr(reinterpret_cast<void *>(&ModuleAnchor), &info) && info.dli_fname)
        return info.dli_fname;
    return std::string();
}

std::string tkControlModule::GetModuleFolder()
{
    std::string path = GetModulePath();
    std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::recursive_mutex &tkControlModule::GetStartupLock()
{
    static std::recursive_mutex m;
    return m;
}

std::recursive_mutex &tkControlModule::GetOpenLock()
{
    static std::recursive_mutex m;
    return m;
}

void tkControlModule::InstallControlErrorHandler()
{
    LcUError::Handler current = LcUError::GetHandler(-1, nullptr, -1);
    if (current != ControlErrorHandler && current != DefaultHandler)
        g_previous_handler = current;
    LcUError::SetHandler(ControlErrorHandler, -1, nullptr, -1);
    g_control_handler_installed = true;
}

void tkControlModule::RemoveControlErrorHandler()
{
    if (!g_control_handler_installed)
        return;
    if (LcUError::GetHandler(-1, nullptr, -1) == ControlErrorHandler)
        LcUError::SetHandler(g_previous_handler, -1, nullptr, -1);
    g_previous_handler = nullptr;
    g_control_handler_installed = false;
}

int tkControlModule::ControlErrorHandler(int severity, const LcUComponent *component, int id,
                                         const void *data, const char *message)
{
    if (component && component->GetName() && std::strcmp(component->GetName(), kGLWndComponent) == 0 &&
        id == kGLWndRenderFailed) {
        LcUSysRegistry::SetInt32("OpenGL", "Acceleration", kAccelerationOff, kSettingsMode);
        std::string text = GetOpenGLFailureText();
        ++g_gl_failures;
        std::string shown = std::string(kTitle) + ": " + text;
        LcUError::MessageBoxA(shown.c_str(), LcUError::eMB_OK, LcUError::eMB_ICONERROR, 0);
        return 1;
    }
    if (g_previous_handler)
        return g_previous_handler(severity, component, id, data, message);
    return LcOpSecurity::BasicLogErrorHandler(severity, component, id, data, message);
}

std::string tkControlModule::GetOpenGLFailureText()
{
    std::lock_guard<std::mutex> lock(g_text_lock);
    return g_gl_failure_text;
}

void tkControlModule::SetOpenGLFailureText(const std::string &text)
{
    std::lock_guard<std::mutex> lock(g_text_lock);
    g_gl_failure_text = text;
}

int tkControlModule::GetOpenGLFailureCount()
{
    return g_gl_failures.load();
}

std::string tkControlModule::ClassSection(REFCLSID clsid)
{
    return std::string(kClasses) + "\\CLSID\\" + LcAuClassTable::GuidToString(clsid);
}

std::string tkControlModule::ProgIdSection(const char *progId)
{
    return std::string(kClasses) + "\\" + progId;
}

extern "C" {
HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void **out)
{
    return tkControlModule::GetClassObject(clsid, iid, out);
}
HRESULT DllCanUnloadNow()
{
    // The library stays for the life of the process once loaded.
    return S_FALSE;
}
HRESULT DllRegisterServer()
{
    return tkControlModule::RegisterServer();
}
HRESULT DllUnregisterServer()
{
    return tkControlModule::UnregisterServer();
}
}
