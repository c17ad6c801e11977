// LcOpPropertyPlugin: a property plug-in that decides, attribute by
// attribute, whether it treats it; for those it does it names the
// attribute's class or supplies the attribute's contents, as one text or as
// a list of properties. The property view asks it while it lists an item's
// categories. The base answers "nothing" everywhere, so a plug-in only
// overrides what it contributes.
#pragma once

#include "plugin/LcOpPlugin.h"
#include "string/LcUWideString.h"

class LcOaAttribute;
class LcOaPathLink;
class LcOaPropertyVector;
class LcOpKernel;
class LcOpKernelEx;
class LcOpState;
class LcOpStateWatcher;

class LcOpPropertyPlugin : public LcOpPlugin
{
public:
    // What HandlesAttribute answers besides 0 (not treated).
    enum Handling
    {
        eHANDLES_NONE = 0,
        eHANDLES_TEXT = 1,
        // Any value other than 0 and 1 means properties.
        eHANDLES_PROPERTIES = 2
    };

    LcOpPropertyPlugin(unsigned bits, const char *name, int version);

    static int IsA(const LcOpPlugin *plugin) { return plugin && plugin->GetType() == ePLUGIN_PROPERTY; }

    int HandlesAttribute(const LcOaAttribute *attribute, const LcOaPathLink *path, LcOpState *state)
    {
        return IHandlesAttribute(attribute, path, state);
    }
    LcUWideString ClassUserName(const LcOaAttribute *attribute, const LcOaPathLink *path, LcOpState *state)
    {
        return IClassUserName(attribute, path, state);
    }
    // out is the plug-in's own; callers do not read it.
    LcUWideString ContentsText(const LcOaAttribute *attribute, const LcOaPathLink *path, LcOpState *state,
                               int &out)
    {
        return IContentsText(attribute, path, state, out);
    }
    void ContentsProperties(LcOaPropertyVector *properties, const LcOaAttribute *attribute,
                            const LcOaPathLink *path, LcOpState *state, int &out)
    {
        IContentsProperties(properties, attribute, path, state, out);
    }

    // Component "LcOpPropertyPlugin"; starts LcOpPlugin.
    static int Initialise();
    static int Terminate();
    static int IsInitialised();

    // Registers the kernel's own property plug-ins with the plug-in
    // database: the geometry property plug-in.
    static void LoadInternalPlugins();
    // Registers every built-in property plug-in in the database's order:
    // those of the hyperlink and property overrides, then the internal ones.
    static void LoadBuiltinPlugins();
    // Gives kernel, to own, the watcher that turns changes of the property
    // selection in the options and of the hidden and required flags into
    // user-property events.
    static void AddInternalStateWatchers(LcOpKernelEx *kernel);
    // That watcher on any kernel; the caller owns it. Null without a kernel.
    static LcOpStateWatcher *CreateInternalStateWatcher(LcOpKernel *kernel);

protected:
    virtual int IHandlesAttribute(const LcOaAttribute *attribute, const LcOaPathLink *path,
                                  LcOpState *state) = 0;
    // Empty by default.
    virtual LcUWideString IClassUserName(const LcOaAttribute *attribute, const LcOaPathLink *path,
                                         LcOpState *state);
    virtual LcUWideString IContentsText(const LcOaAttribute *attribute, const LcOaPathLink *path,
                                        LcOpState *state, int &out);
    // Appends nothing by default.
    virtual void IContentsProperties(LcOaPropertyVector *properties, const LcOaAttribute *attribute,
                                     const LcOaPathLink *path, LcOpState *state, int &out);
};
