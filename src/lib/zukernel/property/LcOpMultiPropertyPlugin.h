// LcOpMultiPropertyPlugin: a property plug-in that adds any number of
// categories to an item, each reached by its index (0 to CanAdd - 1). A
// plug-in whose categories change tells the property views with
// NotifyChange.
#pragma once

#include "attribute/LcOaAttribute.h"
#include "plugin/LcOpPlugin.h"

class LcOaName;
class LcOaPathLink;
class LcOaPropertyVector;
class LcOpState;
class LcOpUserPropertyData;
class LcUWideStringBuffer;

class LcOpMultiPropertyPlugin : public LcOpPlugin
{
public:
    enum PropertyCaps : unsigned
    {
        // The plug-in names its categories (IName).
        eCAP_PROPERTY_ATTRIB_NAME = 0x4,
        // The categories come from the review state rather than from the
        // model: they change with the state, announced through NotifyChange.
        eCAP_PROPERTY_REVIEW = 0x1000000
    };

    LcOpMultiPropertyPlugin(unsigned bits, const char *name, int version);

    static int IsA(const LcOpPlugin *plugin) { return plugin && plugin->GetType() == ePLUGIN_MULTI_PROPERTY; }

    int CanEdit() { return ICanEdit(); }
    int FindAttrib(const char *className, const unsigned short *userName, const LcOaPathLink *path,
                   LcOpState *state, LcOaAttribute::WhichProps which)
    {
        return IFindAttrib(className, userName, path, state, which);
    }
    int CanAdd(const LcOaPathLink *path, LcOpState *state, LcOaAttribute::WhichProps which)
    {
        return ICanAdd(path, state, which);
    }
    void Props(LcOaPropertyVector *properties, LcOaAttribute::WhichProps which, int index,
               const LcOaPathLink *path, LcOpState *state)
    {
        IProps(properties, which, index, path, state);
    }
    const LcOaName *ClassName(int index, const LcOaPathLink *path, LcOpState *state)
    {
        return IClassName(index, path, state);
    }
    void Name(LcUWideStringBuffer *out, int index, const LcOaPathLink *path, LcOpState *state)
    {
        IName(out, index, path, state);
    }

    // Raises the review kernel's user-property event with data; a state
    // that is not a review kernel has nobody to tell.
    void NotifyChange(LcOpState *state, const LcOpUserPropertyData &data);

protected:
    // 0 by default.
    virtual int ICanEdit();
    // The index of the item's category of that class, or -1 (the default).
    virtual int IFindAttrib(const char *className, const unsigned short *userName, const LcOaPathLink *path,
                            LcOpState *state, LcOaAttribute::WhichProps which);
    // The number of categories the item gets; 0 by default.
    virtual int ICanAdd(const LcOaPathLink *path, LcOpState *state, LcOaAttribute::WhichProps which);
    // Appends the properties of category index; nothing by default.
    virtual void IProps(LcOaPropertyVector *properties, LcOaAttribute::WhichProps which, int index,
                        const LcOaPathLink *path, LcOpState *state);
    // The internal and user name of category index; null by default.
    virtual const LcOaName *IClassName(int index, const LcOaPathLink *path, LcOpState *state);
    // Leaves out unchanged by default.
    virtual void IName(LcUWideStringBuffer *out, int index, const LcOaPathLink *path, LcOpState *state);
};
