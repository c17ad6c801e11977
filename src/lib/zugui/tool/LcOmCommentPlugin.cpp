/*
 * Runs the start and stop of the kernel comment plug-in layer through one shared component record,
 * so that only the first start and the matching last stop reach it.
 */
#include "tool/LcOmCommentPlugin.h"

#include "error/LcUComponent.h"

namespace
{

LcUComponent s_component;

} // namespace

LcOmCommentPlugin::LcOmCommentPlugin(unsigned flags, const char *name, int version)
    : LcOpCommentPlugin(flags | eCAP_COMMENT_IMAGELIST | kRequiredPlugin, name, version)
{}

LcOmCommentPlugin *LcOmCommentPlugin::FromPlugin(LcOpPlugin *plugin)
{
    // The type check comes first; the cast then still yields null for a comment plug-in of another
    // class.
    if (!LcOpCommentPlugin::IsA(plugin))
        return nullptr;
    return dynamic_cast<LcOmCommentPlugin *>(plugin);
}

int LcOmCommentPlugin::Initialise()
{
    LcUComponent::Start start(&s_component, "LcOmCommentPlugin", __FILE__);
    if (!start.IsFirst())
        return 0;
    LcOpCommentPlugin::Initialise();
    return 1;
}

int LcOmCommentPlugin::Terminate()
{
    if (!s_component.Terminate())
        return 0;
    LcOpCommentPlugin::Terminate();
    return 1;
}

int LcOmCommentPlugin::IsInitialised()
{
    return s_component.IsInitialised();
}
