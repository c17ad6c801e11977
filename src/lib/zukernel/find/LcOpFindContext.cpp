/*
 * Answers which categories and properties the item at the end of a path has, for conditions tested
 * in a row. SetPath comes first: it caches the tail node and points the property node at the path,
 * and without an item the lookups report nothing found. A category index from FindAttrib is then
 * passed to FindProp, which lets plug-ins answer before it reads the attribute itself. Results are
 * borrowed pointers into the model or into this object's reused buffers, so they must be used or
 * copied before the next lookup or path change.
 */
#include "find/LcOpFindContext.h"

#include "attribute/LcOaAttribute.h"
#include "attribute/LcOaPropertyAttribute.h"
#include "find/LcOpFindCondition.h"
#include "name/LcOaName.h"
#include "name/LcOaNameDict.h"
#include "path/LcOaPathLink.h"
#include "scene/LcOaNode.h"
#include "state/LcOpState.h"

namespace
{

constexpr const char *kItemCategory = "LcOaNode";
constexpr const char *kUserName = "LcOaSceneBaseUserName";
constexpr const char *kClassName = "LcOaSceneBaseClassName";
constexpr const char *kClassUserName = "LcOaSceneBaseClassUserName";

// Every property an item has, internal ones and hyperlink attachment points
// included.
constexpr LcOaAttribute::WhichProps kAllProps = static_cast<LcOaAttribute::WhichProps>(15);

// Stands in for a null class name: the pointer is not null, so Found still counts as found, with
// an empty text.
const unsigned short kNoText[] = {0};

int HasText(const unsigned short *text)
{
    return text && *text;
}

} // namespace

void LcOpFindContext::Found::CopyTo(LcOaData *out) const
{
    if (m_data)
        *out = *m_data;
    else if (m_text)
        out->SetWideString(m_text);
    else
        out->SetNone();
}

LcOpFindContext::LcOpFindContext(LcOpState *state) : m_state(state), m_node(state, nullptr, 0) {}

LcOpFindContext::LcOpFindContext(const LcOpFindContext &other) : m_node(other.m_node)
{
    *this = other;
}

LcOpFindContext &LcOpFindContext::operator=(const LcOpFindContext &other)
{
    if (this == &other)
        return *this;
    m_state = other.m_state;
    m_flags = other.m_flags;
    m_node = other.m_node;
    // The cached category name belongs to the old state's dictionary, so its reference is dropped
    // and ItemCategory looks it up again when needed.
    if (m_item_category)
        m_item_category->Unref();
    m_item_category = nullptr;
    m_wide = other.m_wide;
    m_props = other.m_props;
    m_scratch = other.m_scratch;
    // Clearing the mark forces SetPath to derive the tail and attribute count anew, even when both
    // contexts hold the same path pointer.
    m_path_set = 0;
    m_text_a = other.m_text_a;
    m_text_b = other.m_text_b;
    SetPath(other.m_path);
    return *this;
}

LcOpFindContext::~LcOpFindContext()
{
    if (m_item_category)
        m_item_category->Unref();
}

LcOaNameDict *LcOpFindContext::GetNameDict() const
{
    return m_state ? m_state->EditNameDict() : nullptr;
}

void LcOpFindContext::SetPath(const LcOaPathLink *path)
{
    // The conditions of a vector are tested one after another on the same
    // path: the node keeps what it learnt of the item.
    if (path == m_path && m_path_set)
        return;
    // The mark is separate from the pointer because null is a valid path: without it, a first
    // SetPath(nullptr) would equal the initial m_path and be skipped.
    m_path_set = 1;
    m_path = path;
    m_tail = path ? path->GetNode() : nullptr;
    m_num_attribs = m_tail ? m_tail->GetNumAttributes() : 0;
    m_node.SetPath(path, kAllProps);
}

const LcOaName *LcOpFindContext::ItemCategory()
{
    if (!m_item_category) {
        // Looked up once and kept with a reference, which the destructor and assignment release.
        m_item_category = LcOaNameDict::Find(nullptr, kItemCategory, GetNameDict());
        m_item_category->Ref();
    }
    return m_item_category;
}

int LcOpFindContext::MatchInternal(const LcOaName *property, const char *internal)
{
    return property && LcUString::Equal(property->GetInternalName(), internal);
}

int LcOpFindContext::IsItemCategory(const LcOaName *category) const
{
    return !category || category == m_node.GetStdClassNode() || MatchInternal(category, kItemCategory);
}

LcOpFindContext::Found LcOpFindContext::FindItemPseudoProp(const LcOaName *property)
{
    Found found;
    if (!m_tail || !property)
        return found;
    // The state's own standard names answer by pointer; other names (of
    // another dictionary) by their internal names.
    int user = property == m_node.GetStdUserName();
    // The two pointer checks spare a text comparison for names already known to be another
    // pseudo-property. An item without a user name yields no result here, not an empty text.
    if (user || (property != m_node.GetStdClassName() && property != m_node.GetStdClassUserName() &&
                 MatchInternal(property, kUserName))) {
        if (HasText(m_tail->GetUserNameEx())) {
            found.m_text = m_tail->GetUserNameEx();
            return found;
        }
    }
    if (user)
        return found;
    if (property == m_node.GetStdClassName() || MatchInternal(property, kClassName)) {
        // The text lives in m_wide, so the next class name lookup overwrites it.
        m_wide.SetFromMultiString(m_tail->GetClassNameA());
        found.m_text = m_wide.GetString() ? m_wide.GetString() : kNoText;
        return found;
    }
    if (property == m_node.GetStdClassUserName() || MatchInternal(property, kClassUserName)) {
        if (const LcOaName *c = m_tail->GetClassNameEx()) {
            found.m_text = c->GetUserNameA() ? c->GetUserNameA() : kNoText;
            return found;
        }
        m_tail->GetClassUserName(&m_wide);
        found.m_text = m_wide.GetString() ? m_wide.GetString() : kNoText;
    }
    return found;
}

const LcOaAttribute *LcOpFindContext::GetAttribute(int index) const
{
    // Category 0 is the item itself, so attributes start at 1: index 1 reads attribute 0. Indexes
    // above the node's own attribute count yield null.
    if (!m_tail || index < 1 || index > m_num_attribs)
        return nullptr;
    return m_tail->GetAttribute(index - 1);
}

int LcOpFindContext::FindAttrib(const LcOaName *category)
{
    if (!m_tail)
        return -1;
    if (!category || category == ItemCategory())
        return 0;
    // The internal name wins when both category flags are set. With neither, the name object
    // itself is passed on.
    if (m_flags & LcOpFindCondition::eATTRIB_INTERNAL)
        return m_node.FindAttrib(category->GetInternalName());
    if (m_flags & LcOpFindCondition::eATTRIB_USER)
        return m_node.FindAttrib(category->GetUserNameA());
    return m_node.FindAttrib(category);
}

int LcOpFindContext::MatchProp(const LcOaName *name, const LcOaName *property) const
{
    if (name == property)
        return 1;
    if (!name || !property)
        return 0;
    // Each flag switches off the comparison of the other kind of name. With ePROP_INTERNAL alone
    // only internal names are compared; with neither flag both names must agree, so an equal
    // internal name with a different user name fails.
    if (!(m_flags & LcOpFindCondition::ePROP_USER) &&
        !LcUString::Equal(name->GetInternalName(), property->GetInternalName()))
        return 0;
    if (!(m_flags & LcOpFindCondition::ePROP_INTERNAL) &&
        !LcUWideString::Equal(name->GetUserNameA(), property->GetUserNameA()))
        return 0;
    return 1;
}

LcOpFindContext::Found LcOpFindContext::FindProp(int index, const LcOaName *property)
{
    Found found;
    if (!m_tail || !property)
        return found;
    const LcOaPropertyVector *list = &m_props;
    // On success m_props holds the plug-in's list, which is why list starts out pointing there.
    if (!m_node.GetAttribPropsIfPlugin(index, &m_props, 0)) {
        // No plug-in treats the attribute and its units are the root's:
        // read it where it is, offering its own name first.
        const LcOaAttribute *a = GetAttribute(index);
        if (!a)
            return found;
        if (HasText(a->GetUserNameEx()) && MatchInternal(property, kUserName)) {
            found.m_text = a->GetUserNameEx();
            return found;
        }
        // A property attribute already keeps a list, so it is searched in place; other attributes
        // must first write their properties into m_props.
        if (a->IsOfType(LcOaPropertyAttribute::GetClassType())) {
            list = &static_cast<const LcOaPropertyAttribute *>(a)->GetPropertyVector();
        } else {
            m_props.Clear();
            a->GetProperties(&m_props, GetNameDict(), kAllProps);
        }
    }
    for (int i = 0; i < list->Size(); ++i) {
        const LcOaProperty *p = (*list)[i];
        if (MatchProp(p->GetName(), property)) {
            // Points at the value inside the list. If that list is m_props, the next call that
            // refills it ends the pointer's use.
            found.m_data = &p->GetValue();
            return found;
        }
    }
    return found;
}

int LcOpFindContext::GetNumAttribs()
{
    // Counts the property node's categories, not m_num_attribs, which covers only the attributes
    // stored on the tail node.
    return m_tail ? m_node.GetNumAttribs() : 0;
}

const LcOaName *LcOpFindContext::GetAttribClassNameEx(int index)
{
    return m_tail ? m_node.GetAttribClassNameEx(index) : nullptr;
}

const LcOaPropertyVector *LcOpFindContext::GetAttribPropsForWalk(int index, int firstVisit)
{
    if (!m_tail)
        return nullptr;
    // Plug-in lists are asked for on every path, before firstVisit is considered, because they are
    // made for the path and may differ between instances of one node.
    if (m_node.GetAttribPropsIfPlugin(index, &m_props, 1))
        return &m_props;
    if (!firstVisit)
        return nullptr;
    m_node.GetAttribPropsDirect(index, &m_props, 1);
    return &m_props;
}
