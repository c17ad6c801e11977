// What the sites read of their adaptor: the application object, and the
// kernel plug-in NotifyChange goes through.
#include "plugin/tkPluginSite.h"

#include "plugin/LcOmDispPlugin.h"

#include <string>

#include "path/LcOaBasePath.h"
#include "property/LcOpPropertyPlugin2.h"
#include "scene/tkOaPath.h"
#include "state/LcOpUserPropertyData.h"
#include "state/tkOpState.h"
#include "variant/LcAuBstr.h"
#include "variant/LcAuVariant.h"

namespace
{
// An optional argument left out arrives as VT_ERROR with
// DISP_E_PARAMNOTFOUND.
bool Given(const VARIANT &v)
{
    return !(v.vt == VT_ERROR && v.scode == DISP_E_PARAMNOTFOUND);
}

// A VARIANT copy cleared with the scope.
struct Scoped
{
    VARIANT v;
    Scoped() { VariantInit(&v); }
    ~Scoped() { VariantClear(&v); }
};
} // namespace

IDispatch *ApplicationOf(LcOieAdaptor *adaptor)
{
    if (!adaptor)
        throw LcOcomErr(LcOcomErr::eINVALID_OBJECT, 0);
    LcOpPlugin *plugin = adaptor->GetKernelPlugin();
    switch (adaptor->GetKind()) {
    case LcOieAdaptor::eKIND_EXPORT:
        return static_cast<LcOmExportPlugin *>(plugin)->GetDispValue();
    case LcOieAdaptor::eKIND_COLLIDOR:
        return static_cast<LcOmCollidorPlugin *>(plugin)->GetDispValue();
    case LcOieAdaptor::eKIND_PROPERTY:
        return static_cast<LcOmPropertyPlugin *>(plugin)->GetDispValue();
    case LcOieAdaptor::eKIND_PROPERTY2:
        return static_cast<LcOmPropertyPlugin2 *>(plugin)->GetDispValue();
    case LcOieAdaptor::eKIND_VISTREL:
        return static_cast<LcOmVistrelPlugin *>(plugin)->GetDispValue();
    case LcOieAdaptor::eKIND_SELECTION_TREE:
        return static_cast<LcOmSelectionTreePlugin *>(plugin)->GetDispValue();
    }
    return nullptr;
}

HRESULT tkPropertyPlugin2_Site::NotifyChange(IDispatch *State, VARIANT path, VARIANT attribute_class_name)
{
    return Guard([&]() -> HRESULT {
        LcOcomScopedLockRef write(GetLockRef());
        write.Check(LcOcomLock::eCHECK_WRITE);
        LcOieAdaptor *adaptor = GetKernel();
        auto *plugin = adaptor ? dynamic_cast<LcOpPropertyPlugin2 *>(adaptor->GetKernelPlugin()) : nullptr;
        if (!plugin)
            throw LcOcomErr(LcOcomErr::eINVALID_OBJECT, 0);

        const LcOaPathLink *link = nullptr;
        if (Given(path)) {
            Scoped copy;
            if (VariantChangeType(&copy.v, &path, 0, VT_UNKNOWN) == S_OK && copy.v.punkVal) {
                LcAuPtr<IDispatch> object;
                if (copy.v.punkVal->QueryInterface(IID_IDispatch, reinterpret_cast<void **>(object.Out())) !=
                    S_OK)
                    throw LcOcomErr(LcOcomErr::eINVALID_OBJECT, 0);
                const LcOaBasePath *base = tkOaPath::Unwrap(object.Get(), true);
                link = base ? base->FindLink() : nullptr;
            }
        }

        std::string className;
        bool hasClassName = false;
        if (Given(attribute_class_name)) {
            Scoped copy;
            if (VariantChangeType(&copy.v, &attribute_class_name, 0, VT_BSTR) == S_OK)
                hasClassName = LcAuBstrToUtf8(copy.v.bstrVal, &className);
        }

        // The review state of the site's lock; a site made for a new plug-in
        // has none until it is given a state object's lock, and then the
        // state object passed along tells which review to notify.
        LcOpState *state = GetLockRef().GetState();
        if (!state)
            state = tkOpState::Unwrap(State, false);
        if (!state)
            throw LcOcomErr(LcOcomErr::eINVALID_OBJECT, 0);

        LcOpUserPropertyData data(link, hasClassName ? className.c_str() : nullptr, nullptr, nullptr, nullptr,
                                  LcOpUserPropertyData::eTYPE_NO_PATH);
        plugin->NotifyChange(state, data);
        return S_OK;
    });
}
