#include "plugin/LcOpPlugin.h"

#include "config/LcOpConfigParser.h"
#include "error/LcUComponent.h"
#include "name/LcOaName.h"
#include "name/LcOaNameDict.h"
#include "plugindb/LcOpDB.h"
#include "scene/LcOpXrefResolver.h"
#include "state/LcOpState.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideStringBuffer.h"
#include "value/LcOaData.h"

namespace
{

LcUComponent s_component;

// The application's callbacks: set at start-up on the user-interface thread.
LcOpPlugin::ResolveXRefCB s_resolve_cb = nullptr;
LcOpPlugin::ResolveAction s_resolve_action = LcOpPlugin::eRESOLVE_CALLBACK;
void *s_resolve_data = nullptr;
LcOpPlugin::EnableListDialogCB s_enable_list_cb = nullptr;
void *s_enable_list_data = nullptr;
LcOpPlugin::HelpCB s_help_cb = nullptr;
void *s_help_data = nullptr;

} // namespace

LcOpPlugin::LcOpPlugin() = default;

LcOpPlugin::LcOpPlugin(PluginType type, unsigned bits, const char *name, int version)
{
    Init(type, bits, name, version);
}

void LcOpPlugin::Init(PluginType type, unsigned bits, const char *name, int version)
{
    m_type = type;
    m_cap_bits = bits;
    m_name = name;
    m_version = version;
    m_help_context = -1;
    m_activation_count = 0;
    m_activate_cb = nullptr;
    m_activate_data = nullptr;
}

LcOpPlugin::~LcOpPlugin() = default;

int LcOpPlugin::IsFilePlugin() const
{
    return 0;
}

int LcOpPlugin::IsScenePropsPlugin() const
{
    return 0;
}

void LcOpPlugin::SetDefaultConfig(const LcOpConfigParser *parser)
{
    if (!parser)
        return;
    m_display_name = parser->GetName();
    m_parameters = parser->GetParameters();
    m_help_file = parser->GetHelpFile();
    m_help_context = parser->GetHelpParam();
}

void LcOpPlugin::PostLoadPlugin() {}

int LcOpPlugin::Activate()
{
    if (m_activate_cb)
        m_activate_cb(1, m_activate_data);
    return 1;
}

int LcOpPlugin::Deactivate()
{
    if (m_activate_cb)
        m_activate_cb(0, m_activate_data);
    return 1;
}

LcOpPlugin::ActivateCB LcOpPlugin::GetActivateCB(void **data) const
{
    if (data)
        *data = m_activate_data;
    return m_activate_cb;
}

void LcOpPlugin::SetActivateCB(ActivateCB callback, void *data)
{
    m_activate_cb = callback;
    m_activate_data = data;
}

void LcOpPlugin::DoCustomOption()
{
    if (HasCustomOption())
        IDoCustomOption();
}

void LcOpPlugin::Ref()
{
    if (m_activation_count == 0) {
        if (Activate())
            ++m_activation_count;
        return;
    }
    ++m_activation_count;
}

void LcOpPlugin::Unref()
{
    if (m_activation_count-- == 1)
        Deactivate();
}

void LcOpPlugin::IAppInitialising() {}
void LcOpPlugin::IAppTerminating() {}
void LcOpPlugin::IStateCreated(LcOpState *) {}
void LcOpPlugin::IStateDestroyed(LcOpState *) {}
void LcOpPlugin::IDoCustomOption() {}

int LcOpPlugin::IExecuteCommand(long, long, void *, void *, void **)
{
    return 0;
}

int LcOpPlugin::IHelpParameters()
{
    if (m_help_context == -1)
        return 0;
    return InvokeHelp(m_help_file.GetString(), m_help_context);
}

int LcOpPlugin::IGetNumParameters() const
{
    return m_parameters.Size();
}

const unsigned short *LcOpPlugin::IGetParameter(int index, LcOaData *value)
{
    if (index < 0 || index >= m_parameters.Size())
        return nullptr;
    const LcOaProperty *property = m_parameters[index];
    if (value)
        *value = property->GetValue();
    return property->GetUserNameA();
}

void LcOpPlugin::IGetParameterId(int index, LcUStringBuffer *id)
{
    if (!id)
        return;
    if (index < 0) {
        id->SetString("");
        return;
    }
    if (index < m_parameters.Size()) {
        id->SetString(m_parameters[index]->GetInternalNameNotNull());
        return;
    }
    // Parameters a kind adds by overriding the count and IGetParameter have
    // their user names, narrowed, as ids.
    LcOaData value;
    LcUWideString::ExtractMultiString(GetParameter(index, &value), id);
}

int LcOpPlugin::IGetParameterEnabled(int index, LcOaData *value)
{
    if (value)
        GetParameter(index, value);
    return 1;
}

int LcOpPlugin::ISetParameter(int index, const LcOaData &value)
{
    if (index < 0 || index >= m_parameters.Size())
        return 0;
    LcOaProperty *property = m_parameters[index];
    if (property->GetValue().GetType() != value.GetType())
        return 0;
    property->SetValue(value);
    return 1;
}

void LcOpPlugin::IGetDisplayName(LcUWideStringBuffer *out)
{
    if (!out)
        return;
    if (!m_display_name.IsEmpty()) {
        out->SetString(m_display_name.GetString());
        return;
    }
    out->SetFromMultiString(m_name.GetString() ? m_name.GetString() : "");
}

const unsigned short *LcOpPlugin::LookupResourceString(int number) const
{
    return LcOpDB::LookupResourceString(GetName(), number, 1);
}

LcOaProperty LcOpPlugin::GetParameter(int index, LcOaNameDict *dict)
{
    LcOaData value;
    const unsigned short *user = GetParameter(index, &value);
    LcUStringBuffer id;
    GetParameterId(index, &id);
    return LcOaProperty(LcOaNameDict::Find(user, id.GetString() ? id.GetString() : "", dict), value);
}

int LcOpPlugin::GetParameters(LcOaPropertyVector *out, LcOaNameDict *dict)
{
    if (!out)
        return 0;
    out->Clear();
    int count = GetNumParameters();
    for (int i = 0; i < count; ++i)
        out->PushBackCopy(GetParameter(i, dict));
    return out->Size();
}

int LcOpPlugin::SetParameter(const LcOaProperty &property)
{
    const char *wanted = property.GetInternalNameNotNull();
    int count = GetNumParameters();
    for (int i = 0; i < count; ++i) {
        LcUStringBuffer id;
        GetParameterId(i, &id);
        if (LcUString::Equal(id.GetString() ? id.GetString() : "", wanted))
            return SetParameter(i, property.GetValue());
    }
    return 0;
}

int LcOpPlugin::SetParameters(const LcOaPropertyVector &properties)
{
    int all = 1;
    for (int i = 0; i < properties.Size(); ++i)
        if (!SetParameter(*properties[i]))
            all = 0;
    return all;
}

int LcOpPlugin::Initialise()
{
    LcUComponent::Start start(&s_component, "LcOpPlugin", __FILE__);
    if (!start.IsFirst())
        return 0;
    LcOpState::Initialise();
    return 1;
}

int LcOpPlugin::Terminate()
{
    if (!s_component.Terminate())
        return 0;
    LcOpState::Terminate();
    return 1;
}

int LcOpPlugin::IsInitialised()
{
    return s_component.IsInitialised();
}

void LcOpPlugin::SetResolveXRefCB(ResolveXRefCB callback, ResolveAction action, void *data)
{
    s_resolve_cb = callback;
    s_resolve_action = action;
    s_resolve_data = data;
}

LcOpPlugin::ResolveXRefCB LcOpPlugin::GetResolveXRefCB(ResolveAction *action, void **data)
{
    if (action)
        *action = s_resolve_action;
    if (data)
        *data = s_resolve_data;
    return s_resolve_cb;
}

LcOpPlugin::XrefStatus LcOpPlugin::ResolveXRefDefault(const unsigned short *documentName,
                                                      const unsigned short *baseName,
                                                      LcUWideString *reference)
{
    return (XrefStatus)LcOpXrefResolver::ResolveDefault(documentName, baseName, reference);
}

int LcOpPlugin::ResolveXRefHook(const unsigned short *documentName, const unsigned short *baseName,
                                LcUWideString *reference, int noDownload)
{
    LcUWideString base(baseName);
    if (s_resolve_cb && s_resolve_action != eRESOLVE_DEFAULT_FIRST)
        return s_resolve_cb(documentName, base, reference, noDownload, s_resolve_data);
    if (ResolveXRefDefault(documentName, baseName, reference) == eXREF_RESOLVED)
        return eXREF_RESOLVED;
    if (!s_resolve_cb)
        return eXREF_NOT_FOUND;
    return s_resolve_cb(documentName, base, reference, noDownload, s_resolve_data);
}

LcOpPlugin::XrefStatus LcOpPlugin::ResolveXRefApp(const unsigned short *documentName,
                                                  const unsigned short *baseName, LcUWideString *reference,
                                                  int noDownload)
{
    // A document opened from a web address: the resolver confines the
    // reference to the document's origin before the callback sees it.
    if (LcOpXrefResolver::IsRemote(baseName) || (!baseName && LcOpXrefResolver::IsRemote(documentName))) {
        LcOpXrefResolver::Hook saved = LcOpXrefResolver::GetHook();
        LcOpXrefResolver::SetHook(&ResolveXRefHook);
        int status = LcOpXrefResolver::Resolve(documentName, baseName, reference, noDownload);
        LcOpXrefResolver::SetHook(saved);
        return (XrefStatus)status;
    }
    return (XrefStatus)ResolveXRefHook(documentName, baseName, reference, noDownload);
}

void LcOpPlugin::SetEnableListDialogCB(EnableListDialogCB callback, void *data)
{
    s_enable_list_cb = callback;
    s_enable_list_data = data;
}

LcOpPlugin::EnableListDialogCB LcOpPlugin::GetEnableListDialogCB(void **data)
{
    if (data)
        *data = s_enable_list_data;
    return s_enable_list_cb;
}

void LcOpPlugin::InvokeEnableListDialog(LcOpRegistryEnableList *list, const unsigned short *title)
{
    if (s_enable_list_cb)
        s_enable_list_cb(list, title, s_enable_list_data);
}

void LcOpPlugin::SetHelpCB(HelpCB callback, void *data)
{
    s_help_cb = callback;
    s_help_data = data;
}

LcOpPlugin::HelpCB LcOpPlugin::GetHelpCB(void **data)
{
    if (data)
        *data = s_help_data;
    return s_help_cb;
}

int LcOpPlugin::InvokeHelp(const unsigned short *helpFile, int context)
{
    if (!s_help_cb)
        return 0;
    s_help_cb(helpFile, context, s_help_data);
    return 1;
}
