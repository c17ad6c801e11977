/*
 * Counts starts and stops of the comment plug-in kind: only the first start starts LcOpPlugin and
 * only the last stop stops it, and just those two calls return 1.
 */
#include "comment/LcOpCommentPlugin.h"

#include "error/LcUComponent.h"

namespace
{

LcUComponent s_component;

} // namespace

LcOpCommentPlugin::LcOpCommentPlugin(unsigned bits, const char *name, int version)
    : LcOpPlugin(ePLUGIN_COMMENT, bits, name, version)
{}

int LcOpCommentPlugin::Initialise()
{
    LcUComponent::Start start(&s_component, "LcOpCommentPlugin", __FILE__);
    if (!start.IsFirst())
        return 0;
    LcOpPlugin::Initialise();
    return 1;
}

int LcOpCommentPlugin::Terminate()
{
    if (!s_component.Terminate())
        return 0;
    LcOpPlugin::Terminate();
    return 1;
}

int LcOpCommentPlugin::IsInitialised()
{
    return s_component.IsInitialised();
}
