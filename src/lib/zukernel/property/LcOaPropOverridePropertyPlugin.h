// LcOaPropOverridePropertyPlugin: shows the property categories the
// reviewer attached to an item as categories of that item, by index in the
// item's list. They are editable.
//
// One instance exists at a time; its state watcher turns every change of
// the property overrides into a user-property event, so that property views
// refresh. Nothing is announced while no instance exists.
#pragma once

#include "property/LcOpMultiPropertyPlugin.h"

class LcOaPropOverrideCategory;
class LcOpStateWatcher;

class LcOaPropOverridePropertyPlugin : public LcOpMultiPropertyPlugin
{
public:
    static constexpr const char *kName = "LcOaPropOverridePropertyPlugin";
    static constexpr unsigned kCapBits = eCAP_PROPERTY_REVIEW;
    static constexpr int kVersion = 1;

    ~LcOaPropOverridePropertyPlugin() override;
    LcOaPropOverridePropertyPlugin(const LcOaPropOverridePropertyPlugin &) = delete;
    LcOaPropOverridePropertyPlugin &operator=(const LcOaPropOverridePropertyPlugin &) = delete;

    // The plug-in; null while another instance exists.
    static LcOaPropOverridePropertyPlugin *Create();
    // The instance there is, or null.
    static LcOaPropOverridePropertyPlugin *GetInstance();
    // A watcher of the property override element on state that announces
    // its changes through the instance; null while the element class is not
    // started or without a state.
    static LcOpStateWatcher *CreateStateWatcher(LcOpState *state);

protected:
    int ICanEdit() override;
    // The first of the item's categories whose name matches both names (a
    // null name matches any); -1 when both are null or none matches.
    int IFindAttrib(const char *className, const unsigned short *userName, const LcOaPathLink *path,
                    LcOpState *state, LcOaAttribute::WhichProps which) override;
    // The number of the item's categories.
    int ICanAdd(const LcOaPathLink *path, LcOpState *state, LcOaAttribute::WhichProps which) override;
    // Replaces the contents of properties with copies of the category's.
    void IProps(LcOaPropertyVector *properties, LcOaAttribute::WhichProps which, int index,
                const LcOaPathLink *path, LcOpState *state) override;
    const LcOaName *IClassName(int index, const LcOaPathLink *path, LcOpState *state) override;

private:
    LcOaPropOverridePropertyPlugin();
};
