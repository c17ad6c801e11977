/*
 * Lets the reviewer's hyperlink overrides take the place of an item's own links in the property
 * views and reports changes to them. Override looks up an item's entry in the state's override
 * element; ICanAdd2 and IProps2 both rest on it, so an item is offered the category exactly when
 * there are override links to fill it. The watcher runs the other way: it turns changes of that
 * element into user-property events and sends them through the single instance in s_instance.
 * Create must have run before an event can go out.
 */
#include "property/LcOpHyperlinksPropertyPlugin.h"

#include "dictelem/LcOpPathDictElementDelta.h"
#include "name/LcOaName.h"
#include "override/LcOpHyperlinksOverrideElement.h"
#include "property/LcOaPropertyVector.h"
#include "state/LcOpState.h"
#include "state/LcOpUserPropertyData.h"
#include "string/LcUStringBuffer.h"
#include "watcher/LcOpStateWatcher.h"

namespace
{

LcOpHyperlinksPropertyPlugin *s_instance = nullptr;

// Tells the plug-in's listeners of every change of the hyperlink overrides:
// a change of one item's entry with that item's path, anything else as a
// change without a path.
class HyperlinksWatcher : public LcOpStateWatcher
{
public:
    explicit HyperlinksWatcher(LcOpState *state)
    {
        BeginNoWatch(state);
        AddWatch(LcOpHyperlinksOverrideElement::GetClass());
    }

    // Changes reported by state part are dropped here; the element and delta callbacks below do
    // the announcing.
    void Notify(unsigned, Access) override {}
    void NotifyElement(const LcOpElementClass *, unsigned, Access) override
    {
        Send(nullptr, LcOpUserPropertyData::eTYPE_NO_PATH);
    }
    // The delta is the change back: removing an entry undoes an add, so the
    // item's hyperlinks were added, and the other way round.
    void NotifyDelta(const LcOpElementClass *, const LcOpDelta *delta, unsigned, Access) override
    {
        // The cast is unchecked: it relies on the one watched element class handing over path
        // dictionary deltas.
        const LcOpPathDictElementDelta *change = static_cast<const LcOpPathDictElementDelta *>(delta);
        // A null delta is read as eNOTHING, so it sends no event.
        switch (change ? change->GetKind() : LcOpPathDictElementDelta::eNOTHING) {
        case LcOpPathDictElementDelta::eADD_PATH:
            Send(change->GetPath(), LcOpUserPropertyData::eTYPE_PATH_REMOVED);
            break;
        case LcOpPathDictElementDelta::eREPLACE_PATH:
            Send(change->GetPath(), LcOpUserPropertyData::eTYPE_PATH_CHANGED);
            break;
        // For example, when links are first given to item P, the delta that would undo it is
        // eREMOVE_PATH for P, and listeners are told eTYPE_PATH_ADDED.
        case LcOpPathDictElementDelta::eREMOVE_PATH:
            Send(change->GetPath(), LcOpUserPropertyData::eTYPE_PATH_ADDED);
            break;
        case LcOpPathDictElementDelta::eADD_NODE:
        case LcOpPathDictElementDelta::eREMOVE_NODE:
        case LcOpPathDictElementDelta::eREPLACE_NODE:
            Send(nullptr, LcOpUserPropertyData::eTYPE_NO_PATH);
            break;
        case LcOpPathDictElementDelta::eNOTHING:
            // Nothing changed.
            break;
        }
    }

private:
    void Send(const LcOaPathLink *path, LcOpUserPropertyData::Type type)
    {
        // The instance is looked up for each event and not kept, so a watcher may outlive the
        // plug-in: the destructor clears s_instance and later events end here.
        LcOpHyperlinksPropertyPlugin *plugin = LcOpHyperlinksPropertyPlugin::GetInstance();
        if (!plugin)
            return;
        const char *className = LcOpHyperlinksPropertyPlugin::kClassName;
        plugin->NotifyChange(GetState(), LcOpUserPropertyData(path, className,
                                                              LcOaName::GetOverride(
                                                                  className, (const unsigned short *)nullptr),
                                                              nullptr, nullptr, type));
    }
};

// The item's override, or null.
const LcOaURLDefVector *Override(const LcOaPathLink *path, LcOpState *state)
{
    // An entry found with a null list counts as no override, the same as no entry.
    if (!path || !LcOpHyperlinksOverrideElement::IsInitialised())
        return nullptr;
    const LcOpHyperlinksOverrideElement *element = LcOpHyperlinksOverrideElement::Get(state);
    const LcOaURLDefVector *list = nullptr;
    return element && element->Find(path, &list) ? list : nullptr;
}

} // namespace

// Through these bits LcOpPropertyNode uses the plug-in both to add a category and to replace the
// attribute of class kClassName. eCAP_PROPERTY_ATTRIB_NAME is not among them, so no category name
// is asked of it.
LcOpHyperlinksPropertyPlugin::LcOpHyperlinksPropertyPlugin() : LcOpPropertyPlugin2(kCapBits, kName, kVersion)
{}

LcOpHyperlinksPropertyPlugin::~LcOpHyperlinksPropertyPlugin()
{
    if (s_instance == this)
        s_instance = nullptr;
}

LcOpHyperlinksPropertyPlugin *LcOpHyperlinksPropertyPlugin::Create()
{
    if (s_instance)
        return nullptr;
    s_instance = new LcOpHyperlinksPropertyPlugin;
    return s_instance;
}

LcOpHyperlinksPropertyPlugin *LcOpHyperlinksPropertyPlugin::GetInstance()
{
    return s_instance;
}

LcOpStateWatcher *LcOpHyperlinksPropertyPlugin::CreateStateWatcher(LcOpState *state)
{
    if (!state || !LcOpHyperlinksOverrideElement::IsInitialised())
        return nullptr;
    return new HyperlinksWatcher(state);
}

int LcOpHyperlinksPropertyPlugin::ICanAdd2(const LcOaPathLink *path, LcOpState *state,
                                           LcOaAttribute::WhichProps)
{
    return Override(path, state) != nullptr;
}

void LcOpHyperlinksPropertyPlugin::IProps2(LcOaPropertyVector *properties, LcOaAttribute::WhichProps which,
                                           const LcOaAttribute *attribute, const LcOaPathLink *path,
                                           LcOpState *state)
{
    if (!properties || !state)
        return;
    LcOaPropertyVector found;
    // As an adder the plug-in is given a null attribute; as a replacer it gets the item's own. A
    // replacer's answer is final, so without an override the attribute's links must be passed on
    // here or they would vanish.
    if (const LcOaURLDefVector *list = Override(path, state))
        list->GetProperties(&found, state->EditNameDict(), which);
    else if (attribute)
        attribute->GetProperties(&found, state->EditNameDict(), which);
    for (int i = 0; i < found.Size(); ++i)
        properties->PushBackCopy(*found[i]);
}

void LcOpHyperlinksPropertyPlugin::IGetClassName(LcUStringBuffer *out)
{
    // LcOpPropertyNode compares this text exactly with the attributes' class names to decide what
    // the plug-in replaces.
    if (out)
        out->SetString(kClassName);
}
