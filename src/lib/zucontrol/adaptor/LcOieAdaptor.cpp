/*
 * Turns an automation object into a kernel plug-in adaptor and finds the adaptor again from the
 * kernel's side. CreateFromAutomation tries one kind after another through Build, which asks for
 * the kind interface, initialises the plug-in, reads its name and only then constructs the
 * adaptor. The kernel name starts with a prefix for the kind, and Of uses that prefix to recognise
 * adaptors. Failed calls go through LcOiePostPluginError, which reads the error information the
 * call left with the thread, so it has to run before another call replaces it.
 */
#include "adaptor/LcOieAdaptor.h"

#include <cstring>
#include <string>

#include "ItkCollidorPlugin.h"
#include "ItkExportPlugin.h"
#include "ItkPropertyPlugin.h"
#include "ItkPropertyPlugin2.h"
#include "ItkSelectionTreePlugin.h"
#include "ItkVistrelPlugin.h"
#include "adaptor/LcOieKinds.h"
#include "error/LcUError.h"
#include "errorinfo/LcAuErrorInfo.h"
#include "errorinfo/LcAuSupportErrorInfo.h"
#include "string/LcUStringBuffer.h"
#include "variant/LcAuBstr.h"

namespace
{

// Never started: it is the adaptors' own record for their posts.
LcUComponent s_component;

// Indexed by Kind minus one, so the order must follow the enum. No prefix is the beginning of
// another, so a name matches at most one.
const char *const kPrefixes[LcOieAdaptor::kNumKinds] = {
    "tkCOMExportPluginBase_",    "tkCOMCollidorPluginBase_", "tkCOMPropertyPluginBase_",
    "tkCOMPropertyPlugin2Base_", "tkCOMVistrelPluginBase_",  "tkCOMSelectionTreePluginBase_"};

} // namespace

void LcOiePostPluginError(IDispatch *object, REFIID iid, const char *member)
{
    if (!object)
        return;
    LcAuPtr<ISupportErrorInfo> support;
    if (FAILED(object->QueryInterface(IID_ISupportErrorInfo, reinterpret_cast<void **>(support.Out()))) ||
        !support)
        return;
    if (FAILED(support->InterfaceSupportsErrorInfo(iid)))
        return;
    // LcOieCall::Invoke clears the thread's error information before it calls the object, so an
    // older failure is not posted under this member's name.
    LcAuErrorInfo info;
    if (!LcAuGetErrorInfo(&info))
        return;
    LcUWideString description(info.description.c_str());
    LcUStringBuffer text;
    description.ExtractMultiString(&text);
    // The description is the plug-in's: it fills a "%s", never the format.
    LcUError::Post(LcUError::eERROR, &s_component, "COM Plugin Error:%s:%s", member,
                   text.GetString() ? text.GetString() : "");
}

LcUWideString LcOieWide(BSTR text)
{
    // By COM convention a null BSTR is an empty string. The cast only changes the type of the
    // 16-bit units.
    return LcUWideString(text ? text : reinterpret_cast<const unsigned short *>(u""));
}

void LcOieCopy(BSTR text, LcUWideStringBuffer *out)
{
    if (out)
        out->SetString(text ? text : reinterpret_cast<const unsigned short *>(u""));
}

std::string LcOieNarrow(BSTR text)
{
    // Sized from the converted text: a character outside the basic plane
    // takes four bytes for its two units, more than twice the unit count
    // leaves room for when the text is short.
    std::string out;
    // A null text gives an empty string; a text that does not convert to UTF-8 falls back to the
    // narrow conversion.
    if (text && !LcAuBstrToUtf8(text, &out))
        out = LcAuNarrowBstr(text);
    return out;
}

// Null means that this kind does not apply or a step failed, and the caller may try the next kind.
// An adaptor that is returned belongs to the caller.
template <class Adaptor>
Adaptor *LcOieAdaptor::Build(IDispatch *plugin, REFIID kindIid, const LcAuMemberTable &kindTable, Kind kind)
{
    if (!plugin)
        return nullptr;
    LcAuPtr<IDispatch> itf;
    if (FAILED(plugin->QueryInterface(kindIid, reinterpret_cast<void **>(itf.Out()))) || !itf)
        return nullptr;
    // Zero stands if the object reports success without writing its out arguments.
    std::int32_t caps = 0;
    std::int32_t version = 0;
    LcOieCall init(itf.Get(), kindTable, "InitialisePlugin");
    if (FAILED(init.Out(&caps).Out(&version).Invoke())) {
        // Only a failure the object returned is posted; a call that ended in a C++ exception fails
        // quietly.
        if (!init.Threw())
            LcOiePostPluginError(itf.Get(), kindIid, "InitialisePlugin");
        return nullptr;
    }
    LcAuPtr<IDispatch> base;
    if (FAILED(plugin->QueryInterface(IID_ItkPlugin, reinterpret_cast<void **>(base.Out()))) || !base)
        return nullptr;
    VARIANT name;
    // The VARIANT must be valid even when the call fails, because the failure path clears it too.
    VariantInit(&name);
    LcOieCall get(base.Get(), kItkPluginTable, "ObjectName");
    if (FAILED(get.Invoke(&name)) || name.vt != VT_BSTR) {
        if (!get.Threw())
            LcOiePostPluginError(base.Get(), IID_ItkPlugin, "get_ObjectName");
        VariantClear(&name);
        return nullptr;
    }
    // Kinds count from 1 and the array from 0: eKIND_PROPERTY2 is 4 and takes kPrefixes[3], so
    // "Demo" becomes "tkCOMPropertyPlugin2Base_Demo". The text is copied here, before VariantClear
    // frees the BSTR.
    std::string full = std::string(kPrefixes[kind - 1]) + LcOieNarrow(name.bstrVal);
    VariantClear(&name);
    auto *adaptor = new Adaptor(static_cast<unsigned>(caps), full.c_str(), version);
    adaptor->AttachPlugin(itf.Get(), kindIid);
    return adaptor;
}

LcOieExportPlugin *LcOieExportPlugin::CreateFromAutomation(IDispatch *plugin)
{
    // The interface, the member table and the Kind must belong together: the table supplies the
    // member looked up for InitialisePlugin, and the Kind picks the prefix.
    return Build<LcOieExportPlugin>(plugin, IID_ItkExportPlugin, kItkExportPluginTable, eKIND_EXPORT);
}

LcOieCollidorPlugin *LcOieCollidorPlugin::CreateFromAutomation(IDispatch *plugin)
{
    return Build<LcOieCollidorPlugin>(plugin, IID_ItkCollidorPlugin, kItkCollidorPluginTable, eKIND_COLLIDOR);
}

LcOiePropertyPlugin *LcOiePropertyPlugin::CreateFromAutomation(IDispatch *plugin)
{
    return Build<LcOiePropertyPlugin>(plugin, IID_ItkPropertyPlugin, kItkPropertyPluginTable, eKIND_PROPERTY);
}

LcOiePropertyPlugin2 *LcOiePropertyPlugin2::CreateFromAutomation(IDispatch *plugin)
{
    return Build<LcOiePropertyPlugin2>(plugin, IID_ItkPropertyPlugin2, kItkPropertyPlugin2Table,
                                       eKIND_PROPERTY2);
}

LcOieVistrelPlugin *LcOieVistrelPlugin::CreateFromAutomation(IDispatch *plugin)
{
    return Build<LcOieVistrelPlugin>(plugin, IID_ItkVistrelPlugin, kItkVistrelPluginTable, eKIND_VISTREL);
}

LcOieSelectionTreePlugin *LcOieSelectionTreePlugin::CreateFromAutomation(IDispatch *plugin)
{
    return Build<LcOieSelectionTreePlugin>(plugin, IID_ItkSelectionTreePlugin, kItkSelectionTreePluginTable,
                                           eKIND_SELECTION_TREE);
}

// An object with several kind interfaces becomes the first kind that succeeds. If a kind fails
// after InitialisePlugin, the next one it answers calls InitialisePlugin again.
LcOieAdaptor *LcOieAdaptor::CreateFromAutomation(IDispatch *plugin)
{
    if (LcOieAdaptor *a = LcOieExportPlugin::CreateFromAutomation(plugin))
        return a;
    if (LcOieAdaptor *a = LcOieCollidorPlugin::CreateFromAutomation(plugin))
        return a;
    if (LcOieAdaptor *a = LcOiePropertyPlugin::CreateFromAutomation(plugin))
        return a;
    if (LcOieAdaptor *a = LcOiePropertyPlugin2::CreateFromAutomation(plugin))
        return a;
    if (LcOieAdaptor *a = LcOieVistrelPlugin::CreateFromAutomation(plugin))
        return a;
    return LcOieSelectionTreePlugin::CreateFromAutomation(plugin);
}

LcOieAdaptor *LcOieAdaptor::Of(LcOpPlugin *plugin)
{
    if (!plugin || !plugin->GetName())
        return nullptr;
    // The prefix alone does not decide: a foreign plug-in with such a name still gives null
    // through the cast, which moves across from LcOpPlugin to LcOieAdaptor.
    for (const char *prefix : kPrefixes)
        if (std::strncmp(plugin->GetName(), prefix, std::strlen(prefix)) == 0)
            return dynamic_cast<LcOieAdaptor *>(plugin);
    return nullptr;
}

const char *LcOieAdaptor::GetPrefix(Kind kind)
{
    // A value outside 1 to 6 gives an empty text instead of an index outside the array.
    return kind >= 1 && kind <= kNumKinds ? kPrefixes[kind - 1] : "";
}

LcUComponent *LcOieAdaptor::GetErrorComponent()
{
    return &s_component;
}
