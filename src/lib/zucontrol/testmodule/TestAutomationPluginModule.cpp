// A module of automation plug-ins for the plug-in tests, loaded from a
// plug-in folder through the class table as an outside plug-in is. Its
// classes:
//   TkTest.Export     ItkPlugin + ItkExportPlugin: writes "exported to
//                     <name>" into the file it is given, or answers
//                     eExport_CANT_OPEN (1) when the file cannot be made;
//                     two parameters, "Scale" (R8 2.5) and "Verbose" (BOOL
//                     true).
//   TkTest.Bare       ItkPlugin only.
//   TkTest.TwoProps   ItkPlugin + ItkPropertyPlugin + ItkPropertyPlugin2.
//   TkTest.Props2     ItkPlugin + ItkPropertyPlugin2.
//   TkTest.FailInit   ItkPlugin + ItkExportPlugin whose InitialisePlugin
//                     fails with the description "init refused".
// Every plug-in keeps the site it is given; the tests read the last one
// and the number of AdviseSite calls through the C exports at the end.
#include <atomic>
#include <cstdio>
#include <new>
#include <string>

#include "ItkExportPlugin.h"
#include "ItkPlugin.h"
#include "ItkPropertyPlugin.h"
#include "ItkPropertyPlugin2.h"
#include "control/tkControlModule.h"
#include "errorinfo/LcAuErrorInfo.h"
#include "errorinfo/LcAuSupportErrorInfo.h"
#include "variant/LcAuBstr.h"
#include "variant/LcAuVariant.h"

namespace
{
// The five class ids differ only in their last byte. A new one has to be added to the check in
// DllGetClassObject and to the choice in Factory::CreateInstance, where any id not named ends up
// as PropertyPlugins.
constexpr CLSID kExport = {0x5D7E2A10, 0x41C3, 0x4B8E, {0x9A, 0x10, 0x6C, 0x2D, 0x11, 0x70, 0x00, 0x01}};
constexpr CLSID kBare = {0x5D7E2A10, 0x41C3, 0x4B8E, {0x9A, 0x10, 0x6C, 0x2D, 0x11, 0x70, 0x00, 0x02}};
constexpr CLSID kTwoProps = {0x5D7E2A10, 0x41C3, 0x4B8E, {0x9A, 0x10, 0x6C, 0x2D, 0x11, 0x70, 0x00, 0x03}};
constexpr CLSID kProps2 = {0x5D7E2A10, 0x41C3, 0x4B8E, {0x9A, 0x10, 0x6C, 0x2D, 0x11, 0x70, 0x00, 0x04}};
constexpr CLSID kFailInit = {0x5D7E2A10, 0x41C3, 0x4B8E, {0x9A, 0x10, 0x6C, 0x2D, 0x11, 0x70, 0x00, 0x05}};

// Counts calls over all plug-ins of the module, including those that pass a null site.
std::atomic<int> g_advised{0};
// Holds no reference of its own; the plug-in's m_site does. Once that is released the pointer may
// dangle, so it serves for comparing and not for calling.
IDispatch *g_last_site = nullptr;

// One interface of a plug-in, called late-bound through its member table as
// the adaptors call it.
template <class Itf>
struct Facet : Itf
{
    // The table is kept by reference, so it must outlive the facet.
    explicit Facet(const LcAuMemberTable &table) : m_table(table) {}
    HRESULT GetIDsOfNames(const OLECHAR *const *names, unsigned count, DISPID *ids) override
    {
        return m_table.GetIDsOfNames(names, count, ids);
    }
    HRESULT Invoke(DISPID id, std::uint16_t flags, DISPPARAMS *params, VARIANT *result, EXCEPINFO *excepInfo,
                   unsigned *argErr) override
    {
        // Each facet passes itself as the target, so an id is resolved and called on this
        // interface, even in an object that has several IDispatch bases.
        return m_table.Invoke(static_cast<IDispatch *>(this), id, flags, params, result, excepInfo, argErr);
    }
    const LcAuMemberTable *GetTypeInfo() const override { return &m_table; }
    const LcAuMemberTable &m_table;
};

// What every test plug-in shares: its name, its site and ItkPlugin with
// the two parameters.
class PluginBase : public Facet<ItkPlugin>, public ISupportErrorInfo
{
public:
    // The name is not copied: it has to be a string that lives as long as the plug-in, as the
    // literals passed in this module do.
    explicit PluginBase(const char16_t *name) : Facet<ItkPlugin>(kItkPluginTable), m_name(name) {}

    std::uint32_t AddRef() override { return ++m_refs; }
    std::uint32_t Release() override
    {
        // The new count is kept in a local because the object, and m_refs with it, is gone after
        // the delete.
        std::uint32_t n = --m_refs;
        if (n == 0)
            delete this;
        return n;
    }
    // The one lookup for every plug-in class. IUnknown and IDispatch always lead to the ItkPlugin
    // base, so an object with several dispatch bases shows the same identity whichever interface
    // is asked. Interfaces of derived classes come from Other.
    HRESULT QueryInterface(REFIID iid, void **out) override
    {
        *out = nullptr;
        if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_ItkPlugin)
            *out = static_cast<ItkPlugin *>(this);
        else if (iid == IID_ISupportErrorInfo)
            *out = static_cast<ISupportErrorInfo *>(this);
        else
            *out = Other(iid);
        if (!*out)
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    // Says yes for whichever interface is asked, so that a caller goes on to read the error
    // information a failing member leaves, as InitialisePlugin does in ExportPlugin.
    HRESULT InterfaceSupportsErrorInfo(REFIID) override { return S_OK; }

    HRESULT AdviseSite(IDispatch *site) override
    {
        ++g_advised;
        // The new site is referenced before the old one is released; in the other order, advising
        // the same site twice could destroy it in between. A null site simply detaches, and
        // g_last_site becomes null as well.
        if (site)
            site->AddRef();
        if (m_site)
            m_site->Release();
        m_site = site;
        g_last_site = site;
        return S_OK;
    }
    HRESULT iActivate(VARIANT_BOOL *result) override
    {
        *result = VARIANT_TRUE;
        return S_OK;
    }
    HRESULT iDeactivate(VARIANT_BOOL *result) override
    {
        *result = VARIANT_TRUE;
        return S_OK;
    }
    // Must agree with the indexes iGetParameter and iSetParameter accept, which run from 1 to 2
    // and not from 0.
    HRESULT iGetNumParameters(std::int32_t *result) override
    {
        *result = 2;
        return S_OK;
    }
    HRESULT iGetParameter(std::int32_t index, VARIANT *value, BSTR *result) override
    {
        // The caller's old content is released before the new type and value are written over it.
        // For an index such as 0 or 3 the value is therefore left empty, while the name argument
        // is not touched.
        VariantClear(value);
        if (index == 1) {
            value->vt = VT_R8;
            value->dblVal = m_scale;
            *result = SysAllocString(u"Scale");
        } else if (index == 2) {
            value->vt = VT_BOOL;
            value->boolVal = m_verbose;
            *result = SysAllocString(u"Verbose");
        } else {
            return E_INVALIDARG;
        }
        return S_OK;
    }
    HRESULT iSetParameter(std::int32_t index, VARIANT value, VARIANT_BOOL *result) override
    {
        *result = VARIANT_FALSE;
        // The type has to match exactly, with no conversion: an integer 2 sent for the scale is
        // refused. A refusal, also for an unknown index, is told through *result being false while
        // the call itself returns S_OK, unlike iGetParameter, which fails.
        if (index == 1 && value.vt == VT_R8)
            m_scale = value.dblVal;
        else if (index == 2 && value.vt == VT_BOOL)
            m_verbose = value.boolVal;
        else
            return S_OK;
        *result = VARIANT_TRUE;
        return S_OK;
    }
    HRESULT get_ObjectName(BSTR *result) override
    {
        *result = SysAllocString(m_name);
        return S_OK;
    }
    HRESULT iGetDisplayName(BSTR *result) override
    {
        *result = SysAllocString(m_name);
        return S_OK;
    }
    HRESULT iXtension(VARIANT, VARIANT *) override { return E_NOTIMPL; }
    HRESULT iAppInitialising() override { return S_OK; }
    HRESULT iAppTerminating() override { return S_OK; }
    HRESULT iDoCustomOption() override { return S_OK; }

protected:
    // Protected, so that outside code has to end a plug-in through Release, and virtual, so that
    // the delete there runs the derived destructor too.
    virtual ~PluginBase()
    {
        if (m_site)
            m_site->Release();
    }
    // Gives a derived class's further interfaces. The pointer must already be cast to the
    // interface asked for, since QueryInterface stores the void pointer as it is and can adjust
    // nothing.
    virtual void *Other(REFIID) { return nullptr; }

    const char16_t *m_name;
    IDispatch *m_site = nullptr;
    // Starts at 1 for the creator, Factory::CreateInstance, which gives that reference up after
    // its QueryInterface.
    std::atomic<std::uint32_t> m_refs{1};
    double m_scale = 2.5;
    VARIANT_BOOL m_verbose = VARIANT_TRUE;
};

// Stands for two classes: the flag given by the factory picks the name and decides whether
// InitialisePlugin fails. The other members behave the same in both.
class ExportPlugin : public PluginBase, public Facet<ItkExportPlugin>
{
public:
    explicit ExportPlugin(bool failInit)
        : PluginBase(failInit ? u"FailInit" : u"Alpha"), Facet<ItkExportPlugin>(kItkExportPluginTable),
          m_fail_init(failInit)
    {}

    // These three override the versions of both base interfaces at once and forward to PluginBase,
    // so a reference taken through ItkExportPlugin and one taken through ItkPlugin share a single
    // count.
    HRESULT QueryInterface(REFIID iid, void **out) override { return PluginBase::QueryInterface(iid, out); }
    std::uint32_t AddRef() override { return PluginBase::AddRef(); }
    std::uint32_t Release() override { return PluginBase::Release(); }

    HRESULT InitialisePlugin(std::int32_t *caps, std::int32_t *version) override
    {
        // The error information is set before the failure is returned, so the caller finds the
        // description waiting. The two out arguments are left unwritten on this path.
        if (m_fail_init) {
            LcAuErrorInfo info;
            info.guid = IID_ItkExportPlugin;
            info.description = LcAuWiden("init refused");
            info.hr = E_FAIL;
            LcAuSetErrorInfo(&info);
            return E_FAIL;
        }
        *caps = 0x2; // explicit exports
        *version = 3;
        return S_OK;
    }
    HRESULT iGetUserString(BSTR *result) override
    {
        *result = SysAllocString(u"Alpha text");
        return S_OK;
    }
    HRESULT iGetFormatName(BSTR *result) override
    {
        *result = SysAllocString(u"Alpha format");
        return S_OK;
    }
    HRESULT iGetFormatSuffix(BSTR *result) override
    {
        *result = SysAllocString(u"alpha");
        return S_OK;
    }
    HRESULT iCanExport(IDispatch *, std::int32_t, VARIANT_BOOL *result) override
    {
        *result = VARIANT_TRUE;
        return S_OK;
    }
    // Trouble with opening the file is reported in *result, with S_OK as the return value, so a
    // caller has to look at both. An existing file is overwritten.
    HRESULT iExport(IDispatch *state, std::int32_t reason, BSTR file_name, IDispatch *,
                    std::int32_t *result) override
    {
        std::string name = LcAuNarrowBstr(file_name);
        std::FILE *f = std::fopen(name.c_str(), "wb");
        if (!f) {
            *result = 1; // eExport_CANT_OPEN
            return S_OK;
        }
        // For the name /tmp/a, reason 0 and a state, the file holds "exported to /tmp/a reason 0
        // state given", with no line end after it. The state is only tested for null, never
        // called.
        std::fprintf(f, "exported to %s reason %d state %s", name.c_str(), int(reason),
                     state ? "given" : "none");
        std::fclose(f);
        *result = 0;
        return S_OK;
    }
    HRESULT iDialog(IDispatch *, std::int32_t, VARIANT_BOOL *result) override
    {
        *result = VARIANT_FALSE;
        return S_OK;
    }
    HRESULT iBeginContext(IDispatch *) override { return S_OK; }
    HRESULT iEndContext(IDispatch *) override { return S_OK; }
    HRESULT iHelpExport(VARIANT_BOOL *result) override
    {
        *result = VARIANT_FALSE;
        return S_OK;
    }
    HRESULT iXtension(VARIANT, VARIANT *) override { return E_NOTIMPL; }

protected:
    void *Other(REFIID iid) override
    {
        // The cast moves the pointer to the ItkExportPlugin base; handing out plain this would
        // give the caller the wrong member table.
        return iid == IID_ItkExportPlugin ? static_cast<ItkExportPlugin *>(this) : nullptr;
    }

private:
    bool m_fail_init;
};

// Every object implements both property interfaces; which of them a caller can reach is decided in
// Other alone, by m_first. This lets one class stand for a plug-in with both and for one with only
// the second.
class PropertyPlugins : public PluginBase, public Facet<ItkPropertyPlugin>, public Facet<ItkPropertyPlugin2>
{
public:
    explicit PropertyPlugins(bool first)
        : PluginBase(first ? u"Both" : u"Second"), Facet<ItkPropertyPlugin>(kItkPropertyPluginTable),
          Facet<ItkPropertyPlugin2>(kItkPropertyPlugin2Table), m_first(first)
    {}

    HRESULT QueryInterface(REFIID iid, void **out) override { return PluginBase::QueryInterface(iid, out); }
    std::uint32_t AddRef() override { return PluginBase::AddRef(); }
    std::uint32_t Release() override { return PluginBase::Release(); }

    HRESULT InitialisePlugin(std::int32_t *caps, std::int32_t *version) override
    {
        *caps = 0;
        *version = 1;
        return S_OK;
    }
    HRESULT iXtension(VARIANT, VARIANT *) override { return E_NOTIMPL; }
    HRESULT iCanTake(IDispatch *, IDispatch *, IDispatch *, std::int32_t *result) override
    {
        *result = 0;
        return S_OK;
    }
    // This and the other text members allocate a new string on each call, which the caller then
    // owns.
    HRESULT iClassUserName(IDispatch *, IDispatch *, IDispatch *, BSTR *result) override
    {
        *result = SysAllocString(u"Test class");
        return S_OK;
    }
    HRESULT iContentsText(IDispatch *, IDispatch *, IDispatch *, VARIANT_BOOL *, BSTR *result) override
    {
        *result = SysAllocString(u"");
        return S_OK;
    }
    // Adds nothing to the property collection and leaves the flag argument as it came, yet reports
    // success.
    HRESULT iContentsProperties(IDispatch *, IDispatch *, IDispatch *, VARIANT_BOOL *, IDispatch *) override
    {
        return S_OK;
    }
    HRESULT iCanAdd(IDispatch *, IDispatch *, VARIANT_BOOL *result) override
    {
        *result = VARIANT_FALSE;
        return S_OK;
    }
    HRESULT iProps(IDispatch *, IDispatch *, IDispatch *, IDispatch *) override { return S_OK; }
    HRESULT iName(IDispatch *, IDispatch *, IDispatch *, BSTR *result) override
    {
        *result = SysAllocString(u"Test");
        return S_OK;
    }
    HRESULT iGetClassUserName(BSTR *result) override
    {
        *result = SysAllocString(u"Test class");
        return S_OK;
    }
    HRESULT iGetClassName(BSTR *result) override
    {
        *result = SysAllocString(u"TkTestClass");
        return S_OK;
    }

protected:
    void *Other(REFIID iid) override
    {
        // With m_first false the first interface answers null, which QueryInterface turns into
        // E_NOINTERFACE although the object has that base.
        if (m_first && iid == IID_ItkPropertyPlugin)
            return static_cast<ItkPropertyPlugin *>(this);
        if (iid == IID_ItkPropertyPlugin2)
            return static_cast<ItkPropertyPlugin2 *>(this);
        return nullptr;
    }

private:
    bool m_first;
};

// One factory class serves all the plug-ins; the class id copied at construction decides what
// CreateInstance builds.
class Factory : public IClassFactory
{
public:
    explicit Factory(const CLSID &clsid) : m_clsid(clsid) {}
    HRESULT QueryInterface(REFIID iid, void **out) override
    {
        *out = nullptr;
        if (iid != IID_IUnknown && iid != IID_IClassFactory)
            return E_NOINTERFACE;
        *out = static_cast<IClassFactory *>(this);
        AddRef();
        return S_OK;
    }
    std::uint32_t AddRef() override { return ++m_refs; }
    std::uint32_t Release() override
    {
        std::uint32_t n = --m_refs;
        if (n == 0)
            delete this;
        return n;
    }
    HRESULT CreateInstance(IUnknown *outer, REFIID iid, void **out) override
    {
        *out = nullptr;
        // The plug-ins keep their own identity and count and cannot be part of an outer object, so
        // aggregation is refused before anything is made.
        if (outer)
            return CLASS_E_NOAGGREGATION;
        // The last branch takes both kTwoProps and kProps2, told apart by the flag. It relies on
        // DllGetClassObject having let only known ids through.
        PluginBase *made = nullptr;
        if (m_clsid == kExport || m_clsid == kFailInit)
            made = new ExportPlugin(m_clsid == kFailInit);
        else if (m_clsid == kBare)
            made = new PluginBase(u"Bare");
        else
            made = new PropertyPlugins(m_clsid == kTwoProps);
        HRESULT hr = static_cast<ItkPlugin *>(made)->QueryInterface(iid, out);
        // Gives up the creator's reference. After a successful QueryInterface the caller's is the
        // only one left; after a failed one the count drops to 0 and the object is deleted here,
        // so nothing leaks.
        static_cast<ItkPlugin *>(made)->Release();
        return hr;
    }
    // Accepts the call but keeps no lock count.
    HRESULT LockServer(int) override { return S_OK; }

private:
    // Private, so a factory can live only on the heap and end only through Release.
    ~Factory() = default;
    CLSID m_clsid;
    std::atomic<std::uint32_t> m_refs{1};
};
} // namespace

extern "C" {
__attribute__((visibility("default"))) HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void **out)
{
    *out = nullptr;
    // Unknown ids must stop here, because the factory itself does not refuse them.
    if (clsid != kExport && clsid != kBare && clsid != kTwoProps && clsid != kProps2 && clsid != kFailInit)
        return CLASS_E_CLASSNOTAVAILABLE;
    Factory *factory = new Factory(clsid);
    HRESULT hr = factory->QueryInterface(iid, out);
    // The same hand-over as in CreateInstance: the caller keeps the reference from QueryInterface,
    // or the factory is deleted when the interface was refused.
    factory->Release();
    return hr;
}

// How many sites the module's plug-ins were given, and the last one (not
// counted).
__attribute__((visibility("default"))) int TkTestPluginAdvisedSites()
{
    return g_advised.load();
}
__attribute__((visibility("default"))) IDispatch *TkTestPluginLastSite()
{
    return g_last_site;
}
}
