// LcOpHyperlinksPropertyPlugin: shows the reviewer's hyperlink overrides as
// the hyperlinks of the items they belong to. An item with an override gets
// a hyperlink category holding the override's links, and the item's own
// hyperlink attribute shows the override in place of the model's links.
//
// One instance exists at a time; its state watcher turns every change of
// the hyperlink overrides into a user-property event, so that property views
// refresh. Nothing is announced while no instance exists.
#pragma once

#include "property/LcOpPropertyPlugin2.h"

class LcOpStateWatcher;

class LcOpHyperlinksPropertyPlugin : public LcOpPropertyPlugin2
{
public:
    static constexpr const char *kName = "LcOpHyperlinksPropertyPlugin";
    static constexpr const char *kClassName = "LcOaExURLAttribute";
    static constexpr unsigned kCapBits = (unsigned)eCAP_PROPERTY_TEXT | eCAP_PROPERTY_ATTRIB_PROPS |
                                         eCAP_PROPERTY_ADDED_PROPS | eCAP_PROPERTY_REVIEW;
    static constexpr int kVersion = 1;

    ~LcOpHyperlinksPropertyPlugin() override;
    LcOpHyperlinksPropertyPlugin(const LcOpHyperlinksPropertyPlugin &) = delete;
    LcOpHyperlinksPropertyPlugin &operator=(const LcOpHyperlinksPropertyPlugin &) = delete;

    // The plug-in; null while another instance exists.
    static LcOpHyperlinksPropertyPlugin *Create();
    // The instance there is, or null.
    static LcOpHyperlinksPropertyPlugin *GetInstance();
    // A watcher of the hyperlink override element on state that announces
    // its changes through the instance; null while the element class is not
    // started or without a state.
    static LcOpStateWatcher *CreateStateWatcher(LcOpState *state);

protected:
    // Whether the item has an override.
    int ICanAdd2(const LcOaPathLink *path, LcOpState *state, LcOaAttribute::WhichProps which) override;
    // The override's links when the item has one, else those of the given
    // attribute.
    void IProps2(LcOaPropertyVector *properties, LcOaAttribute::WhichProps which,
                 const LcOaAttribute *attribute, const LcOaPathLink *path, LcOpState *state) override;
    void IGetClassName(LcUStringBuffer *out) override;

private:
    LcOpHyperlinksPropertyPlugin();
};
