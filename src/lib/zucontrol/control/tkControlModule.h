// tkControlModule: the module layer of the control library, the in-process
// automation server. It keeps the table of the classes the library serves
// (the control, its property page, the state object, the script parser and
// the utility object), their keys in the settings store, the two
// process-wide locks of the control (start-up and open), the library's
// default error handler and the control error handler that turns a failing
// OpenGL window into "Acceleration" = 2 for the next start.
//
// Hosts reach it through the C exports below, found with dlsym in
// libzucontrol.so; C++ hosts in the same process may call the class
// members directly. The module attaches itself on the first call of either
// (what a library's process attach does); detaching is left to the end of
// the process, since the library is never unloaded once loaded.
#pragma once

#include <mutex>
#include <string>

#include "dispatch/LcAuUnknown.h"

class LcUComponent;

// The control and the classes of its table.
constexpr CLSID CLSID_tkControl = {
    0x7200DAC7, 0x737B, 0x41AE, {0x84, 0x74, 0x26, 0x1F, 0xE3, 0xD4, 0x0D, 0x7A}};
constexpr CLSID CLSID_tkControlProp = {
    0x6EE06507, 0xCA6F, 0x4B5C, {0xB9, 0x5B, 0xED, 0xCD, 0xB5, 0x87, 0x06, 0x2C}};
constexpr CLSID CLSID_tkScriptParser = {
    0x775F9DA4, 0xD7BE, 0x4D67, {0x96, 0xBC, 0xDE, 0xE0, 0x6B, 0x53, 0xF9, 0x03}};
// The identifier of the control's type library.
constexpr GUID LIBID_tkControlLib = {
    0x15F972DF, 0xD9EA, 0x4B41, {0xB2, 0x1D, 0x97, 0x7E, 0x9F, 0xE9, 0x24, 0xA7}};

// The class object of one row of the table.
struct IClassFactory : IUnknown
{
    // outer: the aggregating object, or null.
    virtual HRESULT CreateInstance(IUnknown *outer, REFIID iid, void **out) = 0;
    virtual HRESULT LockServer(int lock) = 0;
};
constexpr IID IID_IClassFactory = {0x00000001, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
constexpr HRESULT CLASS_E_NOAGGREGATION = static_cast<HRESULT>(0x80040110u);

class tkControlModule
{
public:
    // The creator of a class: a new object answering `iid`.
    using Creator = HRESULT (*)(REFIID iid, void **out);

    // Process attach: the locks, and the error service with the default
    // handler when this library started it. Runs once.
    static void Attach();
    // Process detach (tests call it to see the library leave the process
    // as it found it): the localisation set name, the error service when
    // Attach started it, the class objects.
    static void Detach();

    // A served class's creator, given when the library loads by the code of
    // the class; it also enters the class in the automation layer's class
    // table. Until one is given, the class cannot be created.
    static void SetCreator(REFCLSID clsid, Creator creator);

    // The exports' work.
    static HRESULT GetClassObject(REFCLSID clsid, REFIID iid, void **out);
    static HRESULT RegisterServer();
    static HRESULT UnregisterServer();

    // The path of the library file, and its folder (with a last '/').
    static std::string GetModulePath();
    static std::string GetModuleFolder();

    // The process-wide locks of the control: start-up and shutdown of the
    // viewer components, and every open of a document.
    static std::recursive_mutex &GetStartupLock();
    static std::recursive_mutex &GetOpenLock();

    // The control error handler, installed by the control's process
    // start-up for every report. It remembers the handler it replaces
    // (never itself or the module's default handler) and passes every
    // report it does not take to that one, or to the kernel's log handler.
    static void InstallControlErrorHandler();
    static void RemoveControlErrorHandler();
    static int ControlErrorHandler(int severity, const LcUComponent *component, int id, const void *data,
                                   const char *message);
    // The text shown when the OpenGL window fails; the context menu's
    // localisation replaces it.
    static std::string GetOpenGLFailureText();
    static void SetOpenGLFailureText(const std::string &text);
    // How many OpenGL failures the handler showed (for tests).
    static int GetOpenGLFailureCount();

    // The settings-store sections of a class's keys.
    static std::string ClassSection(REFCLSID clsid);
    static std::string ProgIdSection(const char *progId);
};

extern "C" {
HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void **out);
HRESULT DllCanUnloadNow();
HRESULT DllRegisterServer();
HRESULT DllUnregisterServer();
}
