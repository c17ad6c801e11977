/*
 * Gives category plug-ins their default behaviour and connects them to the name dictionary and the
 * kernel. After loading, a plug-in with the naming capability registers its class's user name as
 * an override. The which-properties variants fall back to the plainer virtuals, which add and list
 * nothing.
 */
#include "property/LcOpPropertyPlugin2.h"

#include "kernel/LcOpKernel.h"
#include "name/LcOaName.h"
#include "state/LcOpUserPropertyData.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideStringBuffer.h"

LcOpPropertyPlugin2::LcOpPropertyPlugin2(unsigned bits, const char *name, int version)
    : LcOpPlugin(ePLUGIN_PROPERTY2, bits, name, version)
{}

void LcOpPropertyPlugin2::PostLoadPlugin()
{
    LcOpPlugin::PostLoadPlugin();
    if (!(GetCapBits() & eCAP_PROPERTY_NAME))
        return;
    // An override is keyed by class name, so a null or empty one ends the registration here.
    const char *className = GetClassNameA();
    if (!className || !*className)
        return;
    LcUWideStringBuffer userName;
    IGetClassUserName(&userName);
    if (userName.GetString())
        LcOaName::AddOverride(className, userName.GetString());
}

const char *LcOpPropertyPlugin2::GetClassNameA()
{
    // The name is asked for once and kept, so the returned pointer refers to the plug-in's own
    // string. An empty answer is not remembered as such and is asked for again on the next call.
    if (m_class_name.IsEmpty()) {
        LcUStringBuffer name;
        IGetClassName(&name);
        m_class_name = name.GetString() ? name.GetString() : "";
    }
    return m_class_name.GetString();
}

void LcOpPropertyPlugin2::NotifyChange(LcOpState *state, const LcOpUserPropertyData &data)
{
    // A null state, or one that is not a kernel, fails the cast and the change is dropped
    // silently.
    if (LcOpKernel *kernel = dynamic_cast<LcOpKernel *>(state))
        kernel->NotifyUserPropertyChanged(data);
}

int LcOpPropertyPlugin2::ICanEdit()
{
    return 0;
}

void LcOpPropertyPlugin2::IGetClassUserName(LcUWideStringBuffer *) {}

int LcOpPropertyPlugin2::ICanAdd2(const LcOaPathLink *path, LcOpState *state, LcOaAttribute::WhichProps)
{
    // The which-properties setting is dropped, so a plug-in that depends on it must override this
    // method rather than ICanAdd.
    return ICanAdd(path, state);
}

void LcOpPropertyPlugin2::IProps2(LcOaPropertyVector *properties, LcOaAttribute::WhichProps,
                                  const LcOaAttribute *attribute, const LcOaPathLink *path, LcOpState *state)
{
    IProps(properties, attribute, path, state);
}

void LcOpPropertyPlugin2::IName(LcUWideStringBuffer *, const LcOaAttribute *, const LcOaPathLink *,
                                LcOpState *)
{}

void LcOpPropertyPlugin2::IProps(LcOaPropertyVector *, const LcOaAttribute *, const LcOaPathLink *,
                                 LcOpState *)
{}

int LcOpPropertyPlugin2::ICanAdd(const LcOaPathLink *, LcOpState *)
{
    return 0;
}
