#include "comment/LcOpCommentPlugin.h"

namespace
{

LcUPtrVector<LcOpCommentPlugin> &Plugins()
{
    static LcUPtrVector<LcOpCommentPlugin> plugins;
    return plugins;
}

} // namespace

LcOpCommentPlugin::LcOpCommentPlugin()
{
    Plugins().PushBack(this);
}

LcOpCommentPlugin::~LcOpCommentPlugin()
{
    LcUPtrVector<LcOpCommentPlugin> &plugins = Plugins();
    int i = plugins.Find(this);
    if (i >= 0)
        plugins.Erase(plugins.Begin() + i);
}

const LcUPtrVector<LcOpCommentPlugin> &LcOpCommentPlugin::GetPlugins()
{
    return Plugins();
}
