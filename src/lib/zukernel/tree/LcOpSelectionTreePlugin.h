// LcOpSelectionTreePlugin: the plug-in kind that offers a selection tree
// other than the standard model tree. It names the tree for users and
// creates tree interfaces on a review state; each interface it makes holds
// the plug-in active until the interface is destroyed.
#pragma once

#include "plugin/LcOpPlugin.h"

class LcOpSelectionTreeInterface;
class LcUWideStringBuffer;

class LcOpSelectionTreePlugin : public LcOpPlugin
{
public:
    enum SubType
    {
        eSUBTYPE_ORDINARY = 0,
        // A tree the user defined by levels of find conditions.
        eSUBTYPE_USER_DEFINED = 1
    };

    LcOpSelectionTreePlugin();
    LcOpSelectionTreePlugin(unsigned caps, const char *name, int version);
    LcOpSelectionTreePlugin(const LcOpSelectionTreePlugin &other) = default;
    LcOpSelectionTreePlugin &operator=(const LcOpSelectionTreePlugin &other) = default;
    void Init(unsigned caps, const char *name, int version);

    static int IsA(const LcOpPlugin *plugin) { return plugin && plugin->GetType() == ePLUGIN_SELECTION_TREE; }

    // A mark that hosts set on trees of their own; the kernel does not read
    // it.
    int IsInternal() const { return m_internal; }
    void SetInternal(int internal) { m_internal = internal; }

    virtual SubType GetSubType() const;
    // The tree's title for users.
    void GetUserString(LcUWideStringBuffer *out) { IGetUserString(out); }
    // A new interface on state, made by this plug-in, or null. A nonzero
    // selectionParts makes the tree follow the review's selection too.
    LcOpSelectionTreeInterface *CreateInterface(LcOpState *state, int selectionParts);

    // Component "LcOpSelectionTreePlugin"; starts LcOpPlugin.
    static int Initialise();
    static int Terminate();
    static int IsInitialised();

protected:
    virtual void IGetUserString(LcUWideStringBuffer *out) = 0;
    virtual LcOpSelectionTreeInterface *ICreateInterface(LcOpState *state, int selectionParts) = 0;

private:
    int m_internal = 0;
};
