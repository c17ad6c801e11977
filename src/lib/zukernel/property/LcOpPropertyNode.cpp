/*
 * Presents one scene item as a numbered list of property categories: 0 is the item itself, then
 * come its attributes, then categories added by class plug-ins, then those of multi-category
 * plug-ins. The constructor sets the item, takes the names it needs and sorts the registered
 * plug-ins by role; SetPath can later move the same object to another item. Plug-in categories are
 * listed in full on the first count, or singly when a search needs one. Names and values are then
 * fetched by index, and plug-ins are asked before the attribute answers for itself.
 */
#include "property/LcOpPropertyNode.h"

#include <algorithm>
#include <cstring>

#include "attribute/LcOaMaterial.h"
#include "attribute/LcOaTransform.h"
#include "matrix/LcLMatrix3f.h"
#include "name/LcOaName.h"
#include "name/LcOaNameDict.h"
#include "options/LcOpGlobalProps.h"
#include "partition/LcOaPartition.h"
#include "path/LcOaPathLink.h"
#include "plugindb/LcOpDB.h"
#include "property/LcOaPropertyVector.h"
#include "property/LcOpMultiPropertyPlugin.h"
#include "property/LcOpPropertyPlugin.h"
#include "property/LcOpPropertyPlugin2.h"
#include "rotation/LcLRotation3f.h"
#include "scene/LcOaNode.h"
#include "state/LcOpState.h"
#include "transform/LcLTransform3f.h"
#include "tree/LcOpStdSelectionTreeInterface.h"
#include "unit/LcOaUnit.h"
#include "vector/LcLVec3f.h"

namespace
{

// TakeNames fills m_std[i] from entry i, so the order must be that of the eSTD_ constants. A new
// constant needs its entry at the same place here.
const LcOaName::StandardNameEnum kStdNames[] = {
    LcOaName::eNODE,
    LcOaName::eSCENE_BASE_USER_NAME,
    LcOaName::eSCENE_BASE_CLASS_USER_NAME,
    LcOaName::eSCENE_BASE_CLASS_NAME,
    LcOaName::ePARTITION_FILENAME,
    LcOaName::eTEXT_ATTRIBUTE_TEXT,
    LcOaName::eNODE_HIDDEN,
    LcOaName::eNODE_REQUIRED,
    LcOaName::ePARTITION_SOURCE_FILENAME,
    LcOaName::eNODE_LAYER,
    LcOaName::eNODE_MATERIAL,
    LcOaName::eNODE_SOURCE_FILE,
    LcOaName::eNODE_ICON,
};

const char *const kIconPrefix = "LcOaNodeIcon";

// Holds a plug-in active for the length of one call into it.
class PluginUse
{
public:
    // The plug-in must not be null. Tying Unref to the destructor releases it on every way out of
    // a block, including the early returns inside the loops below.
    explicit PluginUse(LcOpPlugin *plugin) : m_plugin(plugin) { m_plugin->Ref(); }
    ~PluginUse() { m_plugin->Unref(); }
    // A copy would call Unref a second time for a single Ref.
    PluginUse(const PluginUse &) = delete;
    PluginUse &operator=(const PluginUse &) = delete;

private:
    LcOpPlugin *m_plugin;
};

int SameClass(const char *a, const char *b)
{
    // Null never matches, not even another null, so a category without a class name cannot be
    // mistaken for a plug-in's class.
    return a && b && std::strcmp(a, b) == 0;
}

int IsEmptyText(const unsigned short *text)
{
    return !text || !*text;
}

// A fresh name object with only an internal name, for properties that no
// standard name covers.
LcOaName *FreshName(const char *internalName)
{
    LcOaName *name = new LcOaName;
    name->Init(internalName);
    return name;
}

// The file name of a path without its folders; both separators count.
const char16_t *FilePart(const std::u16string &path)
{
    // For example, u"site/plant\\pump.nwd" gives "pump.nwd", a path without separators is returned
    // whole, and one ending in a separator gives an empty text. The result points into path and is
    // valid only as long as that string.
    size_t cut = path.find_last_of(u"/\\");
    return path.c_str() + (cut == std::u16string::npos ? 0 : cut + 1);
}

const unsigned short *Wide(const char16_t *text)
{
    // Only the pointer type changes and nothing is copied, so the text must live as long as the
    // result is used.
    return reinterpret_cast<const unsigned short *>(text);
}

} // namespace

LcOpPropertyNode::LcOpPropertyNode(LcOpState *state, const LcOaPathLink *path, int showInternal)
    : m_state(state), m_base_internal(showInternal)
{
    SetPath(path, WhichPropsFromState(state));
    TakeNames();
    CollectPlugins();
}

LcOpPropertyNode::LcOpPropertyNode(const LcOpPropertyNode &other)
{
    CopyFrom(other);
}

LcOpPropertyNode &LcOpPropertyNode::operator=(const LcOpPropertyNode &other)
{
    if (this != &other) {
        // CopyFrom overwrites the name pointers without releasing them, so the old ones go first.
        // Assigning an object to itself must stay excluded: ReleaseNames would null the very names
        // about to be copied.
        ReleaseNames();
        CopyFrom(other);
    }
    return *this;
}

LcOpPropertyNode::~LcOpPropertyNode()
{
    ReleaseNames();
}

// Expects the name members of this object to hold no references. m_wide is left out because it is
// scratch text that is filled anew before each use. A member added to the class has to be added
// here by hand as well.
void LcOpPropertyNode::CopyFrom(const LcOpPropertyNode &other)
{
    m_state = other.m_state;
    m_path = other.m_path;
    m_base_internal = other.m_base_internal;
    m_show_internal = other.m_show_internal;
    m_which = other.m_which;
    m_name_plugins = other.m_name_plugins;
    m_text_plugins = other.m_text_plugins;
    m_adders = other.m_adders;
    m_namers = other.m_namers;
    m_replacers = other.m_replacers;
    m_multis = other.m_multis;
    for (int i = 0; i < eNUM_STD; ++i)
        m_std[i] = other.m_std[i];
    for (int i = 0; i < kNumIconNames; ++i)
        m_icons[i] = other.m_icons[i];
    m_target_kind = other.m_target_kind;
    m_target_class = other.m_target_class;
    m_target_user = other.m_target_user;
    m_target_name = other.m_target_name;
    m_candidates = other.m_candidates;
    m_tail = other.m_tail;
    m_num_attribs = other.m_num_attribs;
    m_unit_partition = other.m_unit_partition;
    m_units_known = other.m_units_known;
    m_file_root = other.m_file_root;
    m_enumerated = other.m_enumerated;
    m_added = other.m_added;
    m_multi = other.m_multi;
    // Every name is held once more by the copy.
    for (LcOaName *name : m_std)
        if (name)
            name->Ref();
    for (LcOaName *name : m_icons)
        if (name)
            name->Ref();
    if (m_target_name)
        const_cast<LcOaName *>(m_target_name)->Ref();
}

void LcOpPropertyNode::TakeNames()
{
    // The names are held until ReleaseNames, so moving to another item with SetPath needs no new
    // lookup. A name that cannot be had leaves a null entry, which is why m_std[eSTD_NODE] is
    // tested before it is read.
    LcOaNameDict *dict = m_state ? m_state->EditNameDict() : nullptr;
    for (int i = 0; i < eNUM_STD; ++i) {
        m_std[i] = LcOaName::StandardName(kStdNames[i], dict);
        if (m_std[i])
            m_std[i]->Ref();
    }
    // The key is made from the prefix and the number n, so m_icons[n] is the name for icon number
    // n; ItemProps indexes it directly with the node's icon.
    for (int n = 0; n < kNumIconNames; ++n) {
        LcUStringBuffer key;
        LcOaName::MakeEnumName(kIconPrefix, n, &key);
        m_icons[n] = LcOaNameDict::Find(nullptr, key.GetString(), dict);
        if (m_icons[n])
            m_icons[n]->Ref();
    }
}

void LcOpPropertyNode::ReleaseNames()
{
    // The loops run over references to the pointers, so the null lands in the member itself. That
    // makes a second call harmless and leaves the object ready for CopyFrom.
    for (LcOaName *&name : m_std) {
        if (name)
            name->Unref();
        name = nullptr;
    }
    for (LcOaName *&name : m_icons) {
        if (name)
            name->Unref();
        name = nullptr;
    }
    if (m_target_name)
        const_cast<LcOaName *>(m_target_name)->Unref();
    m_target_name = nullptr;
}

void LcOpPropertyNode::CollectPlugins()
{
    // The lists keep the order of the plug-in database, and later searches stop at the first
    // plug-in that fits, so registration order decides between two plug-ins for the same class.
    // SetPath does not collect again: a plug-in registered after construction is not seen by this
    // object.
    int count = LcOpDB::GetNumPlugins();
    for (int i = 0; i < count; ++i) {
        LcOpPlugin *plugin = LcOpDB::GetPlugin(i);
        if (!plugin)
            continue;
        unsigned bits = plugin->GetCapBits();
        if (LcOpPropertyPlugin::IsA(plugin)) {
            auto *kind4 = static_cast<LcOpPropertyPlugin *>(plugin);
            if (bits & LcOpPlugin::eCAP_PROPERTY_NAME)
                m_name_plugins.push_back(kind4);
            if (bits & LcOpPlugin::eCAP_PROPERTY_TEXT)
                m_text_plugins.push_back(kind4);
        } else if (LcOpPropertyPlugin2::IsA(plugin)) {
            auto *kind11 = static_cast<LcOpPropertyPlugin2 *>(plugin);
            // eCAP_PROPERTY_TEXT makes a class plug-in an adder, and which bit makes it a replacer
            // depends on that: eCAP_PROPERTY_ADDED_PROPS for an adder, eCAP_PROPERTY_ATTRIB_PROPS
            // for the others. LcOpHyperlinksPropertyPlugin has eCAP_PROPERTY_TEXT and
            // eCAP_PROPERTY_ADDED_PROPS, so it lands in m_adders and in m_replacers.
            int adds = (bits & LcOpPlugin::eCAP_PROPERTY_TEXT) != 0;
            if (adds)
                m_adders.push_back(kind11);
            // An adder with the name bit is kept out of m_namers: it names the category it adds,
            // not an attribute the item already has.
            if (!adds && (bits & LcOpPropertyPlugin2::eCAP_PROPERTY_ATTRIB_NAME))
                m_namers.push_back(kind11);
            if ((adds && (bits & LcOpPropertyPlugin2::eCAP_PROPERTY_ADDED_PROPS)) ||
                (!adds && (bits & LcOpPropertyPlugin2::eCAP_PROPERTY_ATTRIB_PROPS)))
                m_replacers.push_back(kind11);
        } else if (LcOpMultiPropertyPlugin::IsA(plugin)) {
            m_multis.push_back(static_cast<LcOpMultiPropertyPlugin *>(plugin));
        }
    }
}

LcOaAttribute::WhichProps LcOpPropertyNode::WhichPropsFromState(const LcOpState *state)
{
    return WhichPropsOf(state ? state->GetGlobalProps() : nullptr);
}

// Works on the options alone, without a state, so that InternalPropertyWatcher can compare the
// selection before and after a change of options.
LcOaAttribute::WhichProps LcOpPropertyNode::WhichPropsOf(const LcOpGlobalProps *props)
{
    // The profile the user chose is the property selection: 8, 12, or 14
    // to list internal properties too.
    return (LcOaAttribute::WhichProps)(props ? props->m_profile.m_type : kDefaultWhichProps);
}

// Resets all that depends on the item and keeps the names, the plug-in lists and the target of
// SetAttrib. A caller can therefore set a target once and call SetPath and FindAttrib() for one
// item after another.
void LcOpPropertyNode::SetPath(const LcOaPathLink *path, LcOaAttribute::WhichProps which)
{
    // The constructor's wish is kept apart in m_base_internal, so that a selection with internal
    // properties does not stick when a later call brings one without them.
    m_show_internal = m_base_internal || (which & kWhichInternal) ? 1 : 0;
    m_which = which;
    m_path = path;
    m_added.clear();
    m_multi.clear();
    m_enumerated = 0;
    m_unit_partition = nullptr;
    m_units_known = 0;
    m_file_root = 0;
    m_tail = path ? path->GetNode() : nullptr;
    // The positions of all plug-in categories are worked out from this count, so the object must
    // be given its path again if the item's attributes change in number.
    m_num_attribs = m_tail ? m_tail->GetNumAttributes() : 0;
}

LcOaPartition *LcOpPropertyNode::GetUnitPartition()
{
    FindUnits();
    return m_unit_partition;
}

void LcOpPropertyNode::FindUnits()
{
    if (m_units_known)
        return;
    // Set before the early return, so that having no state or path is remembered as an answer too.
    // SetPath clears the flag for the next item.
    m_units_known = 1;
    if (!m_state || !m_path)
        return;
    m_unit_partition = m_state->PathToUnitPartition(m_path);
    int file = m_state->PathToFile(m_path);
    // True when the item is the very root of its file and not just somewhere inside it; ItemProps
    // adds the file's own properties on that condition.
    m_file_root = file >= 0 && m_state->FileToPath(file) == m_path;
}

const LcOaAttribute *LcOpPropertyNode::Attribute(int index) const
{
    // Category 1 is attribute 0, as category 0 is the item itself. An index outside 1 to
    // m_num_attribs, negative ones included, gives null.
    if (!m_tail || index < 1 || index > m_num_attribs)
        return nullptr;
    return m_tail->GetAttribute(index - 1);
}

int LcOpPropertyNode::IsHiddenInternal(const LcOaAttribute *attribute) const
{
    // A hidden attribute keeps its index and is still counted by GetNumAttribs. It is the getters
    // that leave it blank, so callers walking the list should use IsAttribInternal to pass over
    // it.
    return !m_show_internal && attribute && attribute->IsInternal();
}

LcOpPropertyPlugin2 *LcOpPropertyNode::Added(int index) const
{
    // With 3 attributes and 2 added categories, index 4 gives 0 and index 5 gives 1. Index 6 gives
    // 2, which is past the end and belongs to Multi.
    int i = index - m_num_attribs - 1;
    return i >= 0 && i < (int)m_added.size() ? m_added[(size_t)i] : nullptr;
}

const LcOpPropertyNode::MultiCategory *LcOpPropertyNode::Multi(int index) const
{
    // With 3 attributes and 2 added categories, index 6 gives 0, the first multi category. The
    // returned pointer goes into m_multi and is invalid once that list is cleared or grows.
    int i = index - m_num_attribs - 1 - (int)m_added.size();
    return i >= 0 && i < (int)m_multi.size() ? &m_multi[(size_t)i] : nullptr;
}

int LcOpPropertyNode::TailHasClass(const char *className) const
{
    if (!m_tail || !className)
        return 0;
    // Looks at the attributes themselves, hidden internal ones included, so an adder does not put
    // a second category of the same class beside one that is merely not shown.
    for (int i = 0; i < m_num_attribs; ++i) {
        const LcOaAttribute *attribute = m_tail->GetAttribute(i);
        if (attribute && SameClass(attribute->GetClassNameA(), className))
            return 1;
    }
    return 0;
}

void LcOpPropertyNode::Enumerate()
{
    // Categories that a search added singly are dropped and listed again in plug-in order, so an
    // index returned by an earlier FindAttrib may mean another category afterwards.
    m_added.clear();
    m_multi.clear();
    for (LcOpPropertyPlugin2 *adder : m_adders) {
        // Here a plug-in that also replaces has its turn in GetAttribPropsIfPlugin instead. An
        // item with its own hyperlink attribute thus shows the override under that attribute and
        // gets no extra category.
        if (TailHasClass(adder->GetClassNameA()))
            continue;
        PluginUse use(adder);
        if (adder->CanAdd2(m_path, m_state, m_which))
            m_added.push_back(adder);
    }
    for (LcOpMultiPropertyPlugin *multi : m_multis) {
        PluginUse use(multi);
        int count = multi->CanAdd(m_path, m_state, m_which);
        // Each category is kept as the plug-in and its own index k, because the plug-in knows
        // nothing of the numbering used here.
        for (int k = 0; k < count; ++k)
            m_multi.push_back({multi, k});
    }
    m_enumerated = 1;
}

int LcOpPropertyNode::GetNumAttribs()
{
    if (!m_enumerated)
        Enumerate();
    // The leading 1 is the item category, so 3 attributes, 2 added categories and 1 multi category
    // make 7, with indices 0 to 6.
    return 1 + m_num_attribs + (int)m_added.size() + (int)m_multi.size();
}

const char *LcOpPropertyNode::GetAttribClassName(int index)
{
    if (index == 0)
        return m_std[eSTD_NODE] ? m_std[eSTD_NODE]->GetInternalName() : nullptr;
    if (index <= m_num_attribs) {
        const LcOaAttribute *attribute = Attribute(index);
        // FindKnown relies on the null: a hidden attribute cannot be found by its class name.
        return attribute && !IsHiddenInternal(attribute) ? attribute->GetClassNameA() : nullptr;
    }
    if (LcOpPropertyPlugin2 *adder = Added(index))
        return adder->GetClassNameA();
    if (const MultiCategory *multi = Multi(index)) {
        PluginUse use(multi->plugin);
        const LcOaName *name = multi->plugin->ClassName(multi->index, m_path, m_state);
        return name ? name->GetInternalName() : nullptr;
    }
    return nullptr;
}

void LcOpPropertyNode::GetAttribClassUserName(int index, LcUWideStringBuffer *out)
{
    if (!out)
        return;
    out->SetString(nullptr);
    if (index == 0) {
        if (m_std[eSTD_NODE])
            out->SetString(m_std[eSTD_NODE]->GetUserNameA());
        return;
    }
    if (index <= m_num_attribs) {
        const LcOaAttribute *attribute = Attribute(index);
        if (!attribute)
            return;
        // A display text set for the class comes before all else, then the first name plug-in that
        // handles the attribute. Both are tried before the internal check, so an internal
        // attribute with either of them has a user name even while it is hidden.
        if (LcOaName::GetOverride(attribute->GetClassNameA(), out))
            return;
        for (LcOpPropertyPlugin *plugin : m_name_plugins) {
            PluginUse use(plugin);
            if (plugin->HandlesAttribute(attribute, m_path, m_state)) {
                LcUWideString name = plugin->ClassUserName(attribute, m_path, m_state);
                out->SetString(name.GetString());
                return;
            }
        }
        if (IsHiddenInternal(attribute)) {
            out->SetString(nullptr);
            return;
        }
        if (const LcOaName *own = attribute->GetClassNameEx())
            out->SetString(own->GetUserNameA());
        else
            attribute->GetClassUserName(out);
        return;
    }
    if (LcOpPropertyPlugin2 *adder = Added(index)) {
        AdderUserName(adder, out);
        return;
    }
    if (const MultiCategory *multi = Multi(index)) {
        PluginUse use(multi->plugin);
        const LcOaName *name = multi->plugin->ClassName(multi->index, m_path, m_state);
        if (name)
            out->SetString(name->GetUserNameA());
    }
}

void LcOpPropertyNode::AdderUserName(LcOpPropertyPlugin2 *adder, LcUWideStringBuffer *out)
{
    const LcOaName *name = AdderName(adder);
    // Without a user name in the dictionary the class name itself serves as the text. SetAttrib
    // and FindAttrib compare against this same text, so a category is found under the name it is
    // shown with.
    if (name && name->GetUserNameA())
        out->SetString(name->GetUserNameA());
    else
        LcUString::ExtractWideString(adder->GetClassNameA(), out);
}

const LcOaName *LcOpPropertyNode::AdderName(LcOpPropertyPlugin2 *adder)
{
    const char *className = adder->GetClassNameA();
    if (!className || !*className || !m_state)
        return nullptr;
    // Looks up by internal name alone, since a class plug-in supplies no user name of its own.
    return m_state->EditNameDict()->Find(nullptr, className);
}

const LcOaName *LcOpPropertyNode::GetAttribClassNameEx(int index)
{
    if (index == 0)
        return m_std[eSTD_NODE];
    LcOaNameDict *dict = m_state ? m_state->EditNameDict() : nullptr;
    if (index <= m_num_attribs) {
        const LcOaAttribute *attribute = Attribute(index);
        if (!attribute || !dict)
            return nullptr;
        // Follows the order of GetAttribClassUserName but does not consult the display text, as
        // the result has to be a name object and not just a text.
        for (LcOpPropertyPlugin *plugin : m_name_plugins) {
            PluginUse use(plugin);
            if (plugin->HandlesAttribute(attribute, m_path, m_state)) {
                LcUWideString name = plugin->ClassUserName(attribute, m_path, m_state);
                return dict->Find(name.GetString(), attribute->GetClassNameA());
            }
        }
        if (IsHiddenInternal(attribute))
            return nullptr;
        if (const LcOaName *own = attribute->GetClassNameEx())
            return own;
        attribute->GetClassUserName(&m_wide);
        // An attribute without a name object gets the dictionary's name for its user and class
        // name together, so that FindKnown can compare it with a caller's name.
        return dict->Find(m_wide.GetString(), attribute->GetClassNameA());
    }
    if (LcOpPropertyPlugin2 *adder = Added(index))
        return AdderName(adder);
    if (const MultiCategory *multi = Multi(index)) {
        PluginUse use(multi->plugin);
        return multi->plugin->ClassName(multi->index, m_path, m_state);
    }
    return nullptr;
}

void LcOpPropertyNode::GetAttribName(int index, LcUWideStringBuffer *out)
{
    if (!out)
        return;
    out->SetString(nullptr);
    if (index == 0) {
        if (m_tail)
            m_tail->GetUserNameA(out);
        return;
    }
    if (index <= m_num_attribs) {
        const LcOaAttribute *attribute = Attribute(index);
        if (!attribute)
            return;
        // A plug-in that names this class has the last word, even if it leaves the text empty and
        // even if the attribute is a hidden internal one.
        for (LcOpPropertyPlugin2 *namer : m_namers) {
            if (SameClass(namer->GetClassNameA(), attribute->GetClassNameA())) {
                PluginUse use(namer);
                namer->Name(out, attribute, m_path, m_state);
                return;
            }
        }
        if (!IsHiddenInternal(attribute))
            attribute->GetUserNameA(out);
        return;
    }
    if (LcOpPropertyPlugin2 *adder = Added(index)) {
        // Without the name bit the plug-in is not asked and the category has an empty name.
        if (adder->GetCapBits() & LcOpPropertyPlugin2::eCAP_PROPERTY_ATTRIB_NAME) {
            PluginUse use(adder);
            adder->Name(out, nullptr, m_path, m_state);
        }
        return;
    }
    if (const MultiCategory *multi = Multi(index)) {
        if (multi->plugin->GetCapBits() & LcOpMultiPropertyPlugin::eCAP_PROPERTY_ATTRIB_NAME) {
            PluginUse use(multi->plugin);
            multi->plugin->Name(out, multi->index, m_path, m_state);
        }
    }
}

int LcOpPropertyNode::CanEdit(int index)
{
    // The item and its own attributes fall through to 0; a category can be editable only if a
    // plug-in supplies it.
    if (LcOpPropertyPlugin2 *adder = Added(index)) {
        PluginUse use(adder);
        return adder->CanEdit();
    }
    if (const MultiCategory *multi = Multi(index)) {
        PluginUse use(multi->plugin);
        return multi->plugin->CanEdit();
    }
    return 0;
}

int LcOpPropertyNode::IsAttribInternal(int index) const
{
    // Answers whether the category is being held back, not whether it is internal by nature: once
    // internal properties are shown the result is 0 for all of them.
    if (m_show_internal || index <= 0 || index > m_num_attribs)
        return 0;
    const LcOaAttribute *attribute = Attribute(index);
    return attribute && attribute->IsInternal() ? 1 : 0;
}

void LcOpPropertyNode::InsertName(LcOaPropertyVector *props, const unsigned short *text)
{
    // An unnamed category gets no name row. Otherwise the name goes to the front, ahead of the
    // values already in the list.
    if (IsEmptyText(text))
        return;
    LcOaData value;
    value.SetWideString(text);
    props->InsertOwn(props->Begin(), new LcOaProperty(m_std[eSTD_USER_NAME], value));
}

// Reads the attribute past all plug-ins and converts no units, so lengths stay in the item's
// units. For an index that is not an attribute, or a hidden one, the list comes back empty.
void LcOpPropertyNode::GetAttribPropsDirect(int index, LcOaPropertyVector *props, int withName)
{
    if (!props)
        return;
    props->Clear();
    const LcOaAttribute *attribute = Attribute(index);
    if (!attribute || IsHiddenInternal(attribute))
        return;
    attribute->GetProperties(props, m_state ? m_state->EditNameDict() : nullptr, m_which);
    if (withName) {
        attribute->GetUserNameA(&m_wide);
        InsertName(props, m_wide.GetString());
    }
}

void LcOpPropertyNode::GetAttribProps(int index, LcOaPropertyVector *props, int withName)
{
    // The first call returns 0 when no plug-in and no unit change is involved, and only then is
    // the attribute read directly. Both calls clear the list, so nothing is entered twice.
    if (!GetAttribPropsIfPlugin(index, props, withName))
        GetAttribPropsDirect(index, props, withName);
}

int LcOpPropertyNode::GetAttribPropsIfPlugin(int index, LcOaPropertyVector *props, int withName)
{
    // A result of 1 means the answer is complete, even if the list is empty; 0 means that the
    // caller should use GetAttribPropsDirect. A missing list counts as complete, since there is
    // nothing to fill.
    if (!props)
        return 1;
    props->Clear();
    // Must come first: the units below need m_unit_partition, and ItemProps reads m_file_root,
    // which is set by the same call.
    FindUnits();
    const LcOaPartition *root = m_state ? m_state->GetPartition() : nullptr;
    // Without a root or a unit partition there is nothing to convert
    // between: both sides count as the other's units.
    int itemUnits = m_unit_partition ? m_unit_partition->GetLinearUnits()
                                     : (root ? root->GetLinearUnits() : (int)LcOaUnit::eMETRES);
    int displayUnits = root ? root->GetLinearUnits() : itemUnits;

    if (index == 0) {
        ItemProps(props, withName);
    } else if (index <= m_num_attribs) {
        const LcOaAttribute *attribute = Attribute(index);
        if (!attribute)
            return 1;
        int handled = 0;
        const char *className = attribute->GetClassNameA();
        // The first replacer of the class settles the matter. Even if it adds no properties, the
        // text plug-ins and the attribute are not asked for values any more.
        for (LcOpPropertyPlugin2 *replacer : m_replacers) {
            if (SameClass(replacer->GetClassNameA(), className)) {
                PluginUse use(replacer);
                replacer->Props2(props, m_which, attribute, m_path, m_state);
                handled = 1;
                break;
            }
        }
        if (!handled) {
            for (LcOpPropertyPlugin *plugin : m_text_plugins) {
                PluginUse use(plugin);
                int handles = plugin->HandlesAttribute(attribute, m_path, m_state);
                if (!handles)
                    continue;
                int unused = 0;
                // A plug-in that handles the attribute as text supplies one string, entered under
                // the standard text name; any other non-zero answer means it fills in a list of
                // properties itself.
                if (handles == LcOpPropertyPlugin::eHANDLES_TEXT) {
                    LcUWideString text = plugin->ContentsText(attribute, m_path, m_state, unused);
                    props->AddWideString(m_std[eSTD_TEXT_TEXT], text.GetString());
                } else {
                    plugin->ContentsProperties(props, attribute, m_path, m_state, unused);
                }
                handled = 1;
                break;
            }
        }
        LcOpPropertyPlugin2 *namer = nullptr;
        if (withName)
            for (LcOpPropertyPlugin2 *candidate : m_namers)
                if (SameClass(candidate->GetClassNameA(), className)) {
                    namer = candidate;
                    break;
                }
        if (!handled) {
            // With no plug-in for values or name and equal units, the direct route gives the same
            // result. A namer keeps the work here because the direct route would use the
            // attribute's own name, and differing units keep it here so that the conversion below
            // reaches the values.
            if (!namer && displayUnits == itemUnits)
                return 0;
            if (!IsHiddenInternal(attribute))
                attribute->GetProperties(props, m_state ? m_state->EditNameDict() : nullptr, m_which);
        }
        if (withName) {
            // m_wide may still hold text from an earlier call, and a hidden attribute without a
            // namer does not fill it. Cleared, it makes InsertName add nothing.
            m_wide.SetString(nullptr);
            if (namer) {
                PluginUse use(namer);
                namer->Name(&m_wide, attribute, m_path, m_state);
            } else if (!IsHiddenInternal(attribute)) {
                attribute->GetUserNameA(&m_wide);
            }
            InsertName(props, m_wide.GetString());
        }
    } else if (LcOpPropertyPlugin2 *adder = Added(index)) {
        PluginUse use(adder);
        // The null attribute tells the plug-in that it is filling a category it added itself, not
        // replacing one of the item's.
        adder->Props2(props, m_which, nullptr, m_path, m_state);
        if (withName && (adder->GetCapBits() & LcOpPropertyPlugin2::eCAP_PROPERTY_ATTRIB_NAME)) {
            m_wide.SetString(nullptr);
            adder->Name(&m_wide, nullptr, m_path, m_state);
            InsertName(props, m_wide.GetString());
        }
    } else if (const MultiCategory *multi = Multi(index)) {
        PluginUse use(multi->plugin);
        multi->plugin->Props(props, m_which, multi->index, m_path, m_state);
        if (withName && (multi->plugin->GetCapBits() & LcOpMultiPropertyPlugin::eCAP_PROPERTY_ATTRIB_NAME)) {
            m_wide.SetString(nullptr);
            multi->plugin->Name(&m_wide, multi->index, m_path, m_state);
            InsertName(props, m_wide.GetString());
        }
    } else {
        return 1;
    }

    // Converts lengths whatever their source, so plug-ins are to deliver them in the item's units.
    // For an item in millimetres under a root in metres the factor is 0.001 and a length of 2500
    // becomes 2.5. Values of other types are left as they are.
    if (itemUnits != displayUnits) {
        double scale = LcOaUnit::ScaleFactor((LcOaUnit::Linear)itemUnits, (LcOaUnit::Linear)displayUnits);
        for (int i = 0; i < props->Size(); ++i) {
            LcOaData &value = (*props)[i]->EditValue();
            if (value.GetType() == LcOaData::eTYPE_LINEAR_FLOAT)
                value.SetLinearFloat(value.GetLinearFloat() * scale);
        }
    }
    return 1;
}

void LcOpPropertyNode::ItemProps(LcOaPropertyVector *props, int withName)
{
    LcOaNode *node = m_tail;
    if (!node)
        return;
    // The list is still empty here, so simply adding the name first puts it at the front, where
    // InsertName puts it for the other categories.
    if (withName) {
        node->GetUserNameA(&m_wide);
        if (!IsEmptyText(m_wide.GetString()))
            props->AddWideString(m_std[eSTD_USER_NAME], m_wide.GetString());
    }
    node->GetClassDisplayName(&m_wide);
    props->AddWideString(m_std[eSTD_CLASS_USER_NAME], m_wide.GetString());
    // The selection alone decides here; the constructor's showInternal does not bring in the class
    // name.
    if (m_which & kWhichInternal) {
        LcUString::ExtractWideString(node->GetClassNameA(), &m_wide);
        props->AddWideString(m_std[eSTD_CLASS_NAME], m_wide.GetString());
    }
    int icon = LcOpStdSelectionTreeInterface::NormalIcon(node);
    // An icon number without a name in m_icons is left out, as using it would read past the array.
    if (icon >= 0 && icon < kNumIconNames)
        props->AddName(m_std[eSTD_ICON], m_icons[icon]);
    props->AddBoolean(m_std[eSTD_HIDDEN], node->IsOverrideHide());
    props->AddBoolean(m_std[eSTD_REQUIRED], node->IsOverrideShow());
    if (node->IsPartition()) {
        const std::u16string &source = static_cast<const LcOaPartition *>(node)->GetSourceFilename();
        if (!source.empty())
            props->AddWideString(m_std[eSTD_PARTITION_SOURCE_FILENAME], Wide(source.c_str()));
    }

    // Material, source file and layer come from the item or the nearest
    // node above it that has one.
    int haveMaterial = 0, haveSource = node->IsPartition(), haveLayer = 0;
    // Climbs from the item towards the root and stops as soon as all three are settled. A
    // partition starts with its source settled, because its own source file name was handled
    // above.
    for (const LcOaPathLink *link = m_path; link && !(haveMaterial && haveSource && haveLayer);
         link = link->GetParent()) {
        const LcOaNode *step = link->GetNode();
        if (!step)
            continue;
        if (!haveMaterial && LcOaMaterial::IsInitialised()) {
            if (const LcOaAttribute *material = step->FindAttribute(LcOaMaterial::GetClassType())) {
                material->GetUserNameA(&m_wide);
                // A material without a name still gets its row, with an empty text in place of
                // null, and ends the search for materials further up.
                const unsigned short empty[] = {0};
                props->AddWideString(m_std[eSTD_MATERIAL], m_wide.GetString() ? m_wide.GetString() : empty);
                haveMaterial = 1;
            }
        }
        if (!haveSource && link != m_path && step->IsPartition()) {
            // Settled before the name is looked at: a partition with no source file name gives no
            // row, but the search does not go on to the file around it.
            haveSource = 1;
            const std::u16string &source = static_cast<const LcOaPartition *>(step)->GetSourceFilename();
            const char16_t *file = FilePart(source);
            if (*file)
                props->AddWideString(m_std[eSTD_SOURCE_FILE], Wide(file));
        }
        // The item itself counts, so a layer shows its own name as its layer.
        if (!haveLayer && step->IsDirect()) {
            step->GetUserNameA(&m_wide);
            props->AddWideString(m_std[eSTD_LAYER], m_wide.GetString());
            haveLayer = 1;
        }
    }

    if (m_file_root && node->IsPartition())
        FileRootProps(props);
}

void LcOpPropertyNode::FileRootProps(LcOaPropertyVector *props)
{
    // The cast relies on ItemProps having checked that the item is a partition, and with it that
    // m_tail is not null.
    const LcOaPartition *partition = static_cast<const LcOaPartition *>(m_tail);
    if (!partition->GetFilename().empty())
        props->AddWideString(m_std[eSTD_PARTITION_FILENAME], Wide(partition->GetFilename().c_str()));
    if ((m_which & kWhichInternal) && !partition->GetCreator().empty()) {
        LcUString::ExtractWideString(partition->GetCreator().c_str(), &m_wide);
        props->AddWideString(FreshName("LcOpItemPropCreator"), m_wide.GetString());
    }
    LcOaUnit::Linear itemUnits = (LcOaUnit::Linear)partition->GetLinearUnits();
    LcOaUnit::UnitFormatToStr(itemUnits, LcOaUnit::eDECIMAL, &m_wide);
    props->AddWideString(FreshName("LcOaUnit"), m_wide.GetString());

    if (!LcOaTransform::IsInitialised())
        return;
    const LcOaAttribute *found = m_tail->FindAttribute(LcOaTransform::GetClassType());
    if (!found)
        return;
    const LcOaTransform *attribute = static_cast<const LcOaTransform *>(found);
    LcLTransform3f transform;
    int reverses = attribute->Execute(&transform);
    const LcOaPartition *root = m_state ? m_state->GetPartition() : nullptr;
    // Without a root the model's own units are used on both sides, so the factor below is 1 and
    // the transform is left unchanged.
    LcOaUnit::Linear displayUnits = root ? (LcOaUnit::Linear)root->GetLinearUnits() : itemUnits;
    // The model's transform carries the change from the model's own units
    // into the root's; that part is taken out so the scale shows what the
    // user gave the model. The translation is in the root's units already.
    double s = LcOaUnit::ScaleFactor(displayUnits, itemUnits);
    LcLMatrix3f scale;
    scale.MakeScale(LcLVec3f(s, s, s));
    // For a model in millimetres under a root in metres, s is 1000 and the transform carries 0.001
    // for the units. The product is 1, so no scale is listed; had the user doubled the model,
    // 0.002 would give 2.
    transform.MultLeftMat3(scale, LcLTransform3f::eUNIFORM_SCALE);

    LcLVec3f factors(1.0, 1.0, 1.0);
    LcLRotation3f rotation(0.0, 0.0, 0.0, 1.0), orientation(0.0, 0.0, 0.0, 1.0);
    // M = orientationᵀ · diag(factors) · orientation · rotation.
    transform.GetAffine().GetLinear().Factor(&factors, &orientation, &rotation);
    const LcLVec3f translation = transform.GetTranslation();
    // Translation, rotation and scale are each listed only when they differ from doing nothing,
    // and the rows of a translation come as a set, zeros included.
    if (translation[0] != 0.0 || translation[1] != 0.0 || translation[2] != 0.0) {
        props->AddLinearFloat(FreshName("LcOaTransformTranslation0"), translation[0]);
        props->AddLinearFloat(FreshName("LcOaTransformTranslation1"), translation[1]);
        props->AddLinearFloat(FreshName("LcOaTransformTranslation2"), translation[2]);
    }
    const double *q = rotation.GetValue();
    // The quaternion has its scalar part last, so 0, 0, 0, 1 is no rotation. A quarter turn about
    // Z is about 0, 0, 0.707, 0.707 and is listed as an angle of about 1.571 radians with axis 0,
    // 0, 1.
    if (q[0] != 0.0 || q[1] != 0.0 || q[2] != 0.0 || q[3] != 1.0) {
        LcLUnitVec3f axis;
        double angle = rotation.GetValue(&axis);
        if (angle != 0.0)
            props->AddAngularFloat(FreshName("LcOaTransformRotationAngle"), angle);
        props->AddFloat(FreshName("LcOaTransformRotationAxis0"), axis[0]);
        props->AddFloat(FreshName("LcOaTransformRotationAxis1"), axis[1]);
        props->AddFloat(FreshName("LcOaTransformRotationAxis2"), axis[2]);
    }
    if (factors[0] != 1.0 || factors[1] != 1.0 || factors[2] != 1.0) {
        props->AddFloat(FreshName("LcOaTransformScale0"), factors[0]);
        props->AddFloat(FreshName("LcOaTransformScale1"), factors[1]);
        props->AddFloat(FreshName("LcOaTransformScale2"), factors[2]);
        // The reversal flag from Execute is shown just with the scale; with all three factors at 1
        // it is not listed.
        props->AddBoolean(FreshName("LcOaTransformReverses"), reverses);
    }
}

// ---------------------------------------------------------------------------
// Finding a category

int LcOpPropertyNode::FindKnown(const char *className)
{
    if (!className)
        return -1;
    if (m_std[eSTD_NODE] && SameClass(className, m_std[eSTD_NODE]->GetInternalName()))
        return 0;
    // Searches what is listed at this moment and asks no plug-in to add anything. Before Enumerate
    // has run, a miss therefore does not mean that the item lacks the category; the FindAttrib
    // methods take it from there.
    int last = m_num_attribs + (int)m_added.size() + (int)m_multi.size();
    for (int i = 1; i <= last; ++i)
        if (SameClass(GetAttribClassName(i), className))
            return i;
    return -1;
}

int LcOpPropertyNode::FindKnown(const unsigned short *userName)
{
    if (!userName)
        return -1;
    if (m_std[eSTD_NODE] && LcUWideString::Equal(userName, m_std[eSTD_NODE]->GetUserNameA()))
        return 0;
    int last = m_num_attribs + (int)m_added.size() + (int)m_multi.size();
    LcUWideStringBuffer text;
    for (int i = 1; i <= last; ++i) {
        GetAttribClassUserName(i, &text);
        // A category with no user name, such as a hidden attribute without a display text or name
        // plug-in, must not be compared.
        if (text.GetString() && LcUWideString::Equal(text.GetString(), userName))
            return i;
    }
    return -1;
}

int LcOpPropertyNode::FindKnown(const LcOaName *name)
{
    if (!name)
        return -1;
    if (m_std[eSTD_NODE] && *m_std[eSTD_NODE] == *name)
        return 0;
    int last = m_num_attribs + (int)m_added.size() + (int)m_multi.size();
    for (int i = 1; i <= last; ++i) {
        const LcOaName *own = GetAttribClassNameEx(i);
        // Compares the names by value, so a caller's name object need not be the one in the
        // dictionary.
        if (own && *own == *name)
            return i;
    }
    return -1;
}

int LcOpPropertyNode::AddAdder(LcOpPropertyPlugin2 *adder)
{
    PluginUse use(adder);
    // Returns -1 when the plug-in has nothing for this item, and the callers then go on to the
    // next one.
    if (!adder->CanAdd2(m_path, m_state, m_which))
        return -1;
    m_added.push_back(adder);
    // The list is no longer the item's full list; a later count lists again.
    m_enumerated = 0;
    // With 3 attributes and one category added before, the new one is at 3 + 2 = 5. Multi
    // categories come after the added ones, so any index already handed out for one of them moves
    // up by one.
    return m_num_attribs + (int)m_added.size();
}

// Either name may be null, depending on what the caller searches by, and a plug-in's IFindAttrib
// has to cope with that.
int LcOpPropertyNode::FindMulti(const char *className, const unsigned short *userName)
{
    m_multi.clear();
    m_enumerated = 0;
    for (LcOpMultiPropertyPlugin *multi : m_multis) {
        PluginUse use(multi);
        int k = multi->FindAttrib(className, userName, m_path, m_state, m_which);
        if (k >= 0) {
            m_multi.push_back({multi, k});
            // The match is the sole entry of the list just cleared, so it directly follows the
            // added categories: with 3 attributes and 2 added it is 6, which Multi maps back to
            // entry 0.
            return m_num_attribs + (int)m_added.size() + 1;
        }
    }
    return -1;
}

int LcOpPropertyNode::FindAttrib(const char *className)
{
    int found = FindKnown(className);
    if (found >= 0 || !className)
        return found;
    // After a full listing, each plug-in has already been asked about this item, so a miss in
    // FindKnown is final. Otherwise only plug-ins of the wanted class are asked, which spares a
    // listing of everything.
    if (m_enumerated)
        return -1;
    for (LcOpPropertyPlugin2 *adder : m_adders)
        if (SameClass(adder->GetClassNameA(), className) && !TailHasClass(className)) {
            int index = AddAdder(adder);
            if (index >= 0)
                return index;
        }
    return FindMulti(className, nullptr);
}

int LcOpPropertyNode::FindAttrib(const unsigned short *userName)
{
    int found = FindKnown(userName);
    if (found >= 0 || !userName)
        return found;
    LcUWideStringBuffer text;
    for (LcOpPropertyPlugin2 *adder : m_adders) {
        AdderUserName(adder, &text);
        // Compares the text before looking at the item's attributes; an adder whose class the item
        // already has is passed over, as in Enumerate.
        if (LcUWideString::Equal(text.GetString(), userName) && !TailHasClass(adder->GetClassNameA())) {
            int index = AddAdder(adder);
            if (index >= 0)
                return index;
        }
    }
    return FindMulti(nullptr, userName);
}

int LcOpPropertyNode::FindAttrib(const LcOaName *name)
{
    int found = FindKnown(name);
    if (found >= 0 || !name)
        return found;
    for (LcOpPropertyPlugin2 *adder : m_adders) {
        const LcOaName *own = AdderName(adder);
        if (own && *own == *name && !TailHasClass(adder->GetClassNameA())) {
            int index = AddAdder(adder);
            if (index >= 0)
                return index;
        }
    }
    // Hands over both parts of the name, so a multi-category plug-in can match by either.
    return FindMulti(name->GetInternalName(), name->GetUserNameA());
}

void LcOpPropertyNode::ClearSetAttrib()
{
    m_target_kind = eTARGET_NONE;
    m_target_class.SetString(nullptr);
    m_target_user.SetString(nullptr);
    // The target name is held by a reference of its own, taken in SetAttrib, apart from those for
    // m_std and m_icons.
    if (m_target_name)
        const_cast<LcOaName *>(m_target_name)->Unref();
    m_target_name = nullptr;
    m_candidates.clear();
}

void LcOpPropertyNode::SetAttrib(const char *className)
{
    ClearSetAttrib();
    if (!className)
        return;
    m_target_kind = eTARGET_CLASS_NAME;
    m_target_class.SetString(className);
    // The adders that fit are picked out now, as this does not depend on the item. FindAttrib()
    // then needs to ask just these for each path.
    for (LcOpPropertyPlugin2 *adder : m_adders)
        if (SameClass(adder->GetClassNameA(), className))
            m_candidates.push_back(adder);
}

void LcOpPropertyNode::SetAttrib(const unsigned short *userName)
{
    ClearSetAttrib();
    if (!userName)
        return;
    m_target_kind = eTARGET_USER_NAME;
    m_target_user.SetString(userName);
    LcUWideStringBuffer text;
    for (LcOpPropertyPlugin2 *adder : m_adders) {
        AdderUserName(adder, &text);
        // The match is made with the user names in force now; a name that changes later does not
        // alter the candidates until SetAttrib is called again.
        if (LcUWideString::Equal(text.GetString(), userName))
            m_candidates.push_back(adder);
    }
}

void LcOpPropertyNode::SetAttrib(const LcOaName *name)
{
    if (!name) {
        ClearSetAttrib();
        return;
    }
    // A class whose name has a display text is known by its internal name:
    // its user name depends on the text in force.
    LcUWideStringBuffer display;
    if (name->GetInternalName() && LcOaName::GetOverride(name->GetInternalName(), &display)) {
        SetAttrib(name->GetInternalName());
        return;
    }
    ClearSetAttrib();
    m_target_kind = eTARGET_NAME;
    m_target_name = name;
    const_cast<LcOaName *>(name)->Ref();
    // Both texts are kept beside the name because FindMulti searches by text and not by name
    // object.
    m_target_class.SetString(name->GetInternalName());
    m_target_user.SetString(name->GetUserNameA());
    for (LcOpPropertyPlugin2 *adder : m_adders) {
        const LcOaName *own = AdderName(adder);
        if (own && *own == *name)
            m_candidates.push_back(adder);
    }
}

int LcOpPropertyNode::FindAttrib()
{
    int found = -1;
    switch (m_target_kind) {
    case eTARGET_NONE:
        return -1;
    case eTARGET_CLASS_NAME:
        found = FindKnown(m_target_class.GetString());
        break;
    case eTARGET_USER_NAME:
        found = FindKnown(m_target_user.GetString());
        break;
    case eTARGET_NAME:
        found = FindKnown(m_target_name);
        break;
    }
    if (found >= 0)
        return found;
    for (LcOpPropertyPlugin2 *adder : m_candidates) {
        // An item with its own attribute of the class gets no added one, and an adder already in
        // the list is not entered twice.
        if (TailHasClass(adder->GetClassNameA()) ||
            std::find(m_added.begin(), m_added.end(), adder) != m_added.end())
            continue;
        int index = AddAdder(adder);
        if (index >= 0)
            return index;
    }
    // Whichever text SetAttrib did not set was cleared by ClearSetAttrib, so no text from an
    // earlier target is passed on here.
    return FindMulti(m_target_class.GetString(), m_target_user.GetString());
}
