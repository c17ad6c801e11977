// LcOiePluginImpl: the part every adaptor kind shares, over the kind's
// descriptor class (LcOmDispPlugin of the kernel's plug-in class). It holds
// the automation object's ItkPlugin and kind interfaces (one reference
// each), the parameter names read once at creation, the state of the most
// recent kernel call that carried one, and the cached state object handed to
// the plug-in.
//
// The common plug-in operations (activation, application start and end,
// parameters, display name) call ItkPlugin. Kernel parameter indices count
// from 0 and the plug-in's from 1. These operations catch everything the
// plug-in throws: Activate, Deactivate and ISetParameter then answer false,
// IGetParameter the text "error", the others nothing.
#pragma once

#include <string>
#include <vector>

#include "ItkPlugin.h"
#include "adaptor/LcOieAdaptor.h"
#include "adaptor/LcOieCall.h"
#include "adaptor/LcOieTearOff.h"
#include "plugin/LcOmDispPlugin.h"
#include "convert/LcOcomValueConvert.h"
#include "value/LcOaData.h"
#include "lock/LcOcomLockSet.h"
#include "state/tkOpState.h"
#include "string/LcUWideString.h"
#include "string/LcUWideStringBuffer.h"
#include "variant/LcAuVariant.h"
#include "wrapper/tkWrapperCore.h"

// Posts the thread's error information of a failed call of `member` on
// `object` (through interface `iid`) as "COM Plugin Error:<member>:<text>",
// when the object says its interface leaves error information and there is
// some; else posts nothing.
void LcOiePostPluginError(IDispatch *object, REFIID iid, const char *member);
// The text of a BSTR as the adaptors keep it (a null BSTR is empty).
LcUWideString LcOieWide(BSTR text);
// Copies a BSTR into a kernel text buffer (null stays empty).
void LcOieCopy(BSTR text, LcUWideStringBuffer *out);
// The UTF-8 form of a BSTR, sized from the converted text itself.
std::string LcOieNarrow(BSTR text);

template <class Descriptor>
class LcOiePluginImpl : public Descriptor, public LcOieAdaptor
{
public:
    ~LcOiePluginImpl() override
    {
        // A plug-in's site holds the adaptor by its key: every site still
        // bound answers as invalidated from now on instead of reaching a
        // freed adaptor.
        tkWrapperCore::DetachAll(static_cast<LcOieAdaptor *>(this), nullptr);
        // The kind's interfaces and wrappers go first (the kind layer's
        // destructor), then these.
        m_state_wrapper = LcAuPtr<IDispatch>();
        m_kind = LcAuPtr<IDispatch>();
        m_plugin = LcAuPtr<IDispatch>();
    }

    LcOpPlugin *GetKernelPlugin() override { return this; }
    IDispatch *GetPluginObject() const override { return m_plugin.Get(); }

    // Takes the kind interface `kindIid` and ItkPlugin of `object`; true when
    // both were there. Each replaces (and releases) what was held before.
    bool AttachPlugin(IUnknown *object, REFIID kindIid)
    {
        if (!object)
            return false;
        LcAuPtr<IDispatch> kind;
        if (FAILED(object->QueryInterface(kindIid, reinterpret_cast<void **>(kind.Out()))) || !kind)
            return false;
        m_kind = kind;
        LcAuPtr<IDispatch> plugin;
        if (FAILED(object->QueryInterface(IID_ItkPlugin, reinterpret_cast<void **>(plugin.Out()))) || !plugin)
            return false;
        m_plugin = plugin;
        return true;
    }

    void LoadParameterNames() override
    {
        if (!m_plugin)
            return;
        try {
            std::int32_t count = 0;
            LcOieCall(m_plugin.Get(), kItkPluginTable, "iGetNumParameters").Out(&count).Invoke();
            // A plug-in's count is outside input: one that claims more
            // parameters than any options page shows is read only that far.
            if (count > kMaxParameters)
                count = kMaxParameters;
            for (std::int32_t index = 1; index <= count; ++index) {
                VARIANT value;
                VariantInit(&value);
                BSTR name = nullptr;
                LcOieCall call(m_plugin.Get(), kItkPluginTable, "iGetParameter");
                HRESULT hr = call.In(index).Out(&value).Out(&name).Invoke();
                if (call.Threw()) {
                    SysFreeString(name);
                    VariantClear(&value);
                    return;
                }
                if (FAILED(hr))
                    LcOiePostPluginError(m_plugin.Get(), IID_ItkPlugin, "iGetNumParameters");
                m_parameter_names.push_back(LcOieWide(name));
                SysFreeString(name);
                VariantClear(&value);
            }
        } catch (...) {
            // The names read so far stay.
        }
    }

    HRESULT GetStateTearOff(IDispatch **out) override;

    // The most parameter names read from one plug-in.
    static constexpr std::int32_t kMaxParameters = 1024;

    int Activate() override { return CallFlag("iActivate"); }
    int Deactivate() override { return CallFlag("iDeactivate"); }

protected:
    LcOiePluginImpl(unsigned caps, const char *name, int version) : Descriptor(caps, name, version) {}

    // Makes `state` the current state, with its lock set made.
    void UseState(LcOpState *state)
    {
        if (state)
            InstallLockSet(state);
        m_state = state;
    }
    LcOpState *GetCurrentState() const { return m_state; }
    IDispatch *KindInterface() const { return m_kind.Get(); }

    void IAppInitialising() override { CallPlain("iAppInitialising", true); }
    void IAppTerminating() override { CallPlain("iAppTerminating", true); }
    void IDoCustomOption() override { CallPlain("iDoCustomOption", false); }
    int IGetNumParameters() const override { return static_cast<int>(m_parameter_names.size()); }

    const unsigned short *IGetParameter(int index, LcOaData *value) override
    {
        static const unsigned short kError[] = {'e', 'r', 'r', 'o', 'r', 0};
        try {
            VARIANT v;
            VariantInit(&v);
            BSTR name = nullptr;
            LcOieCall call(m_plugin.Get(), kItkPluginTable, "iGetParameter");
            HRESULT hr = call.In(std::int32_t(index + 1)).Out(&v).Out(&name).Invoke();
            SysFreeString(name);
            if (call.Threw()) {
                VariantClear(&v);
                return kError;
            }
            if (FAILED(hr))
                LcOiePostPluginError(m_plugin.Get(), IID_ItkPlugin, "iGetParameter");
            if (value)
                VariantToData(v, value);
            VariantClear(&v);
            // An index beyond the names read at load has no name.
            if (index < 0 || static_cast<std::size_t>(index) >= m_parameter_names.size())
                return nullptr;
            return m_parameter_names[static_cast<std::size_t>(index)].GetString();
        } catch (...) {
            return kError;
        }
    }

    int ISetParameter(int index, const LcOaData &value) override
    {
        try {
            VARIANT v;
            VariantInit(&v);
            DataToVariant(value, &v);
            VARIANT_BOOL flag = VARIANT_FALSE;
            LcOieCall call(m_plugin.Get(), kItkPluginTable, "iSetParameter");
            HRESULT hr = call.In(std::int32_t(index + 1)).In(v).Out(&flag).Invoke();
            VariantClear(&v);
            if (call.Threw())
                return 0;
            if (FAILED(hr))
                LcOiePostPluginError(m_plugin.Get(), IID_ItkPlugin, "iSetParameter");
            return flag == VARIANT_TRUE;
        } catch (...) {
            return 0;
        }
    }

    void IGetDisplayName(LcUWideStringBuffer *out) override
    {
        try {
            BSTR name = nullptr;
            LcOieCall call(m_plugin.Get(), kItkPluginTable, "iGetDisplayName");
            HRESULT hr = call.Out(&name).Invoke();
            if (FAILED(hr) && !call.Threw())
                LcOiePostPluginError(m_plugin.Get(), IID_ItkPlugin, "iGetDisplayName");
            if (out)
                LcOieCopy(name, out);
            SysFreeString(name);
        } catch (...) {
        }
    }

private:
    int CallFlag(const char *member)
    {
        try {
            VARIANT_BOOL flag = VARIANT_FALSE;
            LcOieCall call(m_plugin.Get(), kItkPluginTable, member);
            HRESULT hr = call.Out(&flag).Invoke();
            if (call.Threw())
                return 0;
            if (FAILED(hr))
                LcOiePostPluginError(m_plugin.Get(), IID_ItkPlugin, member);
            return flag == VARIANT_TRUE;
        } catch (...) {
            return 0;
        }
    }
    void CallPlain(const char *member, bool post)
    {
        try {
            LcOieCall call(m_plugin.Get(), kItkPluginTable, member);
            HRESULT hr = call.Invoke();
            if (post && FAILED(hr) && !call.Threw())
                LcOiePostPluginError(m_plugin.Get(), IID_ItkPlugin, member);
        } catch (...) {
        }
    }

    LcAuPtr<IDispatch> m_plugin;
    LcAuPtr<IDispatch> m_kind;
    LcAuPtr<IDispatch> m_state_wrapper;
    std::vector<LcUWideString> m_parameter_names;
    LcOpState *m_state = nullptr;
};

template <class Descriptor>
HRESULT LcOiePluginImpl<Descriptor>::GetStateTearOff(IDispatch **out)
{
    LcOcomLockSet *set = m_state ? LcOcomLockSet::Of(m_state) : nullptr;
    if (!set) {
        if (out)
            *out = nullptr;
        return E_FAIL;
    }
    return LcOieTearOff<tkOpState>(m_state_wrapper, m_state, set->GetPermanent(), out);
}
