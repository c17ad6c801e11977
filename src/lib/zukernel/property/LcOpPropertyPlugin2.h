// LcOpPropertyPlugin2: a property plug-in tied to one attribute class by its
// internal name. It may add a category of that class to the items it
// chooses (eCAP_PROPERTY_TEXT), name and fill the attributes of that class
// that items already carry, and give the class a user name that becomes the
// display text of the class name everywhere (eCAP_PROPERTY_NAME). A plug-in
// whose categories change tells the property views with NotifyChange.
#pragma once

#include "attribute/LcOaAttribute.h"
#include "plugin/LcOpPlugin.h"
#include "string/LcUString.h"

class LcOaPathLink;
class LcOaPropertyVector;
class LcOpState;
class LcOpUserPropertyData;
class LcUStringBuffer;
class LcUWideStringBuffer;

class LcOpPropertyPlugin2 : public LcOpPlugin
{
public:
    // Bits of this kind besides eCAP_PROPERTY_NAME (after registration the
    // class user name becomes the class name's display text) and
    // eCAP_PROPERTY_TEXT (the plug-in adds a category of its class).
    enum PropertyCaps : unsigned
    {
        // The plug-in names its categories (IName); without
        // eCAP_PROPERTY_TEXT it names the items' own attributes of its class.
        eCAP_PROPERTY_ATTRIB_NAME = 0x4,
        // Without eCAP_PROPERTY_TEXT: the plug-in fills the items' own
        // attributes of its class (IProps2).
        eCAP_PROPERTY_ATTRIB_PROPS = 0x8,
        // The same for a plug-in that also adds categories.
        eCAP_PROPERTY_ADDED_PROPS = 0x10,
        // The categories come from the review state rather than from the
        // model: they change with the state, announced through NotifyChange.
        eCAP_PROPERTY_REVIEW = 0x1000000
    };

    LcOpPropertyPlugin2(unsigned bits, const char *name, int version);

    static int IsA(const LcOpPlugin *plugin) { return plugin && plugin->GetType() == ePLUGIN_PROPERTY2; }

    // With eCAP_PROPERTY_NAME the class user name becomes the display text
    // of the class name.
    void PostLoadPlugin() override;

    int CanEdit() { return ICanEdit(); }
    void GetClassUserName(LcUWideStringBuffer *out) { IGetClassUserName(out); }
    int CanAdd2(const LcOaPathLink *path, LcOpState *state, LcOaAttribute::WhichProps which)
    {
        return ICanAdd2(path, state, which);
    }
    void Props2(LcOaPropertyVector *properties, LcOaAttribute::WhichProps which,
                const LcOaAttribute *attribute, const LcOaPathLink *path, LcOpState *state)
    {
        IProps2(properties, which, attribute, path, state);
    }
    void Name(LcUWideStringBuffer *out, const LcOaAttribute *attribute, const LcOaPathLink *path,
              LcOpState *state)
    {
        IName(out, attribute, path, state);
    }
    void GetClassName(LcUStringBuffer *out) { IGetClassName(out); }
    void Props(LcOaPropertyVector *properties, const LcOaAttribute *attribute, const LcOaPathLink *path,
               LcOpState *state)
    {
        IProps(properties, attribute, path, state);
    }
    int CanAdd(const LcOaPathLink *path, LcOpState *state) { return ICanAdd(path, state); }

    // The internal name of the plug-in's attribute class, asked of
    // IGetClassName once and kept.
    const char *GetClassNameA();
    // Raises the review kernel's user-property event with data; a state
    // that is not a review kernel has nobody to tell.
    void NotifyChange(LcOpState *state, const LcOpUserPropertyData &data);

protected:
    // 0 by default.
    virtual int ICanEdit();
    // Leaves out unchanged by default.
    virtual void IGetClassUserName(LcUWideStringBuffer *out);
    // ICanAdd(path, state) by default.
    virtual int ICanAdd2(const LcOaPathLink *path, LcOpState *state, LcOaAttribute::WhichProps which);
    // Appends the category's properties; attribute is null for a category
    // the plug-in added, else the item's own attribute. IProps by default.
    virtual void IProps2(LcOaPropertyVector *properties, LcOaAttribute::WhichProps which,
                         const LcOaAttribute *attribute, const LcOaPathLink *path, LcOpState *state);
    // Leaves out unchanged by default.
    virtual void IName(LcUWideStringBuffer *out, const LcOaAttribute *attribute, const LcOaPathLink *path,
                       LcOpState *state);
    virtual void IGetClassName(LcUStringBuffer *out) = 0;
    // Appends nothing by default.
    virtual void IProps(LcOaPropertyVector *properties, const LcOaAttribute *attribute,
                        const LcOaPathLink *path, LcOpState *state);
    // 0 by default.
    virtual int ICanAdd(const LcOaPathLink *path, LcOpState *state);

private:
    LcUString m_class_name;
};
