// tkPluginSite: the site an automation plug-in receives through
// ItkPlugin::AdviseSite, its way back to the host. There is one site class
// per plug-in kind; they differ in their name and interface, and the site
// of property plug-ins of the second form also lets the plug-in announce
// that properties changed (NotifyChange).
//
// A site is a wrapper of the plug-in's adaptor (LcOieAdaptor) that never
// owns it: its tkHandle and tkID are the adaptor's key, the same number
// CreatePlugin answered, and tkInit takes such a key (an unknown key
// fails). Binding records the process and thread of the caller. The lock
// of a site made by CreatePlugin is a permanent lock of its own that
// belongs to no review state, so only tkInvalidate invalidates the site,
// and so does deleting the adaptor. Every interface answers
// ISupportErrorInfo, which claims the class's own site interface only.
#pragma once

#include "ItkCollidorPlugin_Site.h"
#include "ItkExportPlugin_Site.h"
#include "ItkPropertyPlugin2_Site.h"
#include "ItkPropertyPlugin_Site.h"
#include "ItkSelectionTreePlugin_Site.h"
#include "ItkVistrelPlugin_Site.h"
#include "errorinfo/LcAuSupportErrorInfo.h"
#include "adaptor/LcOieAdaptor.h"
#include "wrapper/tkWrapper.h"

// {136EB538-DBD6-11D4-A061-00B0D011BBC8}: what every site interface
// derives from.
constexpr IID IID_ItkPlugin_Site = {
    0x136EB538, 0xDBD6, 0x11D4, {0xA0, 0x61, 0x00, 0xB0, 0xD0, 0x11, 0xBB, 0xC8}};

// The application object the descriptor of `adaptor` keeps, with a
// reference for the caller (null when none); error 505 without an adaptor.
IDispatch *ApplicationOf(LcOieAdaptor *adaptor);

template <class Derived, class Interface>
class tkPluginSiteImpl : public tkWrapper<Derived, Interface, LcOieAdaptor>
{
    using Base = tkWrapper<Derived, Interface, LcOieAdaptor>;

public:
    static constexpr const char *kKernelType = "LcOieAdaptor";
    static constexpr bool kCopyable = false;
    // The adaptor belongs to the kernel's plug-in list, never to a site.
    static constexpr bool kNeverOwns = true;
    static void DeleteOwned(LcOieAdaptor *) {}
    static bool AnswersBase(REFIID iid) { return iid == IID_ItkPlugin_Site; }

    // The application dispatch the adaptor keeps (none inside the control,
    // where nobody stores one). Error 505 once the adaptor is gone.
    HRESULT GetApplication(IDispatch **result) override
    {
        return this->Guard([&]() -> HRESULT {
            *result = ApplicationOf(this->GetKernel());
            return S_OK;
        });
    }

protected:
    tkPluginSiteImpl() : Base(Derived::Table()), m_error_info(this) {}

    void *QueryOtherInterface(REFIID iid) override
    {
        if (iid == IID_ISupportErrorInfo)
            return static_cast<ISupportErrorInfo *>(&m_error_info);
        return Base::QueryOtherInterface(iid);
    }

private:
    // Failures leave error information for the site's own interface only.
    class ErrorInfoSupport : public ISupportErrorInfo
    {
    public:
        explicit ErrorInfoSupport(tkPluginSiteImpl *owner) : m_owner(owner) {}
        HRESULT QueryInterface(REFIID iid, void **out) override { return m_owner->QueryInterface(iid, out); }
        std::uint32_t AddRef() override { return m_owner->AddRef(); }
        std::uint32_t Release() override { return m_owner->Release(); }
        HRESULT InterfaceSupportsErrorInfo(REFIID iid) override
        {
            return iid == Derived::Table().GetIID() ? S_OK : S_FALSE;
        }

    private:
        tkPluginSiteImpl *m_owner;
    };
    ErrorInfoSupport m_error_info;
};

#define TK_PLUGIN_SITE(Class, Interface)                                                                     \
    class Class : public tkPluginSiteImpl<Class, Interface>                                                  \
    {                                                                                                        \
    public:                                                                                                  \
        static constexpr const char16_t *kObjectName = u## #Class;                                           \
        static const LcAuMemberTable &Table() { return k##Interface##Table; }                                \
        Class() = default;                                                                                   \
    }

TK_PLUGIN_SITE(tkExportPlugin_Site, ItkExportPlugin_Site);
TK_PLUGIN_SITE(tkCollidorPlugin_Site, ItkCollidorPlugin_Site);
TK_PLUGIN_SITE(tkPropertyPlugin_Site, ItkPropertyPlugin_Site);
TK_PLUGIN_SITE(tkVistrelPlugin_Site, ItkVistrelPlugin_Site);
TK_PLUGIN_SITE(tkSelectionTreePlugin_Site, ItkSelectionTreePlugin_Site);

#undef TK_PLUGIN_SITE

class tkPropertyPlugin2_Site : public tkPluginSiteImpl<tkPropertyPlugin2_Site, ItkPropertyPlugin2_Site>
{
public:
    static constexpr const char16_t *kObjectName = u"tkPropertyPlugin2_Site";
    static const LcAuMemberTable &Table() { return kItkPropertyPlugin2_SiteTable; }
    tkPropertyPlugin2_Site() = default;

    // Raises the user-property event of a review state for a change the
    // plug-in made: of the path (a path object of this process and thread,
    // else 505) and of the attribute class, both optional. The review state
    // is the one of the site's lock, else the one behind `State`; with
    // neither the call fails with 505 and nothing is raised.
    HRESULT NotifyChange(IDispatch *State, VARIANT path, VARIANT attribute_class_name) override;
};
