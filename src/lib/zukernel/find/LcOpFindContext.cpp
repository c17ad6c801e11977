#include "find/LcOpFindContext.h"

#include "attribute/LcOaAttribute.h"
#include "attribute/LcOaPropertyAttribute.h"
#include "name/LcOaName.h"
#include "name/LcOaNameDict.h"
#include "partition/LcOaPartition.h"
#include "path/LcOaPathLink.h"
#include "scene/LcOaNode.h"
#include "state/LcOpState.h"
#include "unit/LcOaUnit.h"

#include "find/LcOpFindCondition.h"

namespace
{

constexpr const char *kItemCategory = "LcOaNode";
constexpr const char *kUserName = "LcOaSceneBaseUserName";
constexpr const char *kClassName = "LcOaSceneBaseClassName";
constexpr const char *kClassUserName = "LcOaSceneBaseClassUserName";
constexpr const char *kHidden = "LcOaNodeHidden";
constexpr const char *kRequired = "LcOaNodeRequired";

// Every property an attribute has, internal ones and hyperlink attachment
// points included.
constexpr LcOaAttribute::WhichProps kAllProps = static_cast<LcOaAttribute::WhichProps>(15);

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

LcOpFindContext::LcOpFindContext(LcOpState *state) : m_state(state) {}

LcOpFindContext::LcOpFindContext(const LcOpFindContext &other)
{
    *this = other;
}

LcOpFindContext &LcOpFindContext::operator=(const LcOpFindContext &other)
{
    if (this == &other)
        return *this;
    m_state = other.m_state;
    m_flags = other.m_flags;
    if (m_item_category)
        m_item_category->Unref();
    m_item_category = nullptr;
    m_wide = other.m_wide;
    m_wide2 = other.m_wide2;
    m_props = other.m_props;
    m_scratch = other.m_scratch;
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
    m_path = path;
    m_tail = path ? path->GetNode() : nullptr;
    m_num_attribs = m_tail ? m_tail->GetNumAttributes() : 0;
    m_linear_scale = -1.0;
}

const LcOaName *LcOpFindContext::ItemCategory()
{
    if (!m_item_category) {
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
    return !category || MatchInternal(category, kItemCategory);
}

LcOpFindContext::Found LcOpFindContext::FindItemPseudoProp(const LcOaName *property)
{
    Found found;
    if (!m_tail || !property)
        return found;
    if (MatchInternal(property, kUserName)) {
        if (HasText(m_tail->GetUserNameEx())) {
            found.m_text = m_tail->GetUserNameEx();
            return found;
        }
    }
    if (MatchInternal(property, kClassName)) {
        m_wide.SetFromMultiString(m_tail->GetClassNameA());
        found.m_text = m_wide.GetString() ? m_wide.GetString() : kNoText;
        return found;
    }
    if (MatchInternal(property, kClassUserName)) {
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
    if (!m_tail || index < 1 || index > m_num_attribs)
        return nullptr;
    return m_tail->GetAttribute(index - 1);
}

int LcOpFindContext::MatchCategory(int index, const LcOaName *category)
{
    const LcOaAttribute *a = GetAttribute(index);
    if (!a)
        return 0;
    const LcOaName *own = a->GetClassNameEx();
    if (own == category)
        return 1;
    if (m_flags & LcOpFindCondition::eATTRIB_INTERNAL)
        return LcUString::Equal(a->GetClassNameA(), category->GetInternalName());
    if (m_flags & LcOpFindCondition::eATTRIB_USER) {
        if (own)
            return LcUWideString::Equal(own->GetUserNameA(), category->GetUserNameA());
        a->GetClassUserName(&m_wide2);
        return LcUWideString::Equal(m_wide2.GetString(), category->GetUserNameA());
    }
    if (own)
        return *own == *category;
    if (!LcUString::Equal(a->GetClassNameA(), category->GetInternalName()))
        return 0;
    a->GetClassUserName(&m_wide2);
    return LcUWideString::Equal(m_wide2.GetString(), category->GetUserNameA());
}

int LcOpFindContext::FindAttrib(const LcOaName *category)
{
    if (!m_tail)
        return -1;
    if (!category)
        return 0;
    const LcOaName *item = ItemCategory();
    if (category == item)
        return 0;
    if (m_flags & LcOpFindCondition::eATTRIB_INTERNAL) {
        if (LcUString::Equal(category->GetInternalName(), kItemCategory))
            return 0;
    } else if (m_flags & LcOpFindCondition::eATTRIB_USER) {
        if (LcUWideString::Equal(category->GetUserNameA(), item->GetUserNameA()))
            return 0;
    } else if (*category == *item) {
        return 0;
    }
    for (int i = 1; i <= m_num_attribs; ++i)
        if (MatchCategory(i, category))
            return i;
    return -1;
}

int LcOpFindContext::MatchProp(const LcOaName *name, const LcOaName *property) const
{
    if (name == property)
        return 1;
    if (!name || !property)
        return 0;
    if (!(m_flags & LcOpFindCondition::ePROP_USER) &&
        !LcUString::Equal(name->GetInternalName(), property->GetInternalName()))
        return 0;
    if (!(m_flags & LcOpFindCondition::ePROP_INTERNAL) &&
        !LcUWideString::Equal(name->GetUserNameA(), property->GetUserNameA()))
        return 0;
    return 1;
}

double LcOpFindContext::GetLinearScale()
{
    if (m_linear_scale >= 0.0)
        return m_linear_scale;
    m_linear_scale = 1.0;
    if (!m_state || !m_path)
        return m_linear_scale;
    const LcOaPartition *root = m_state->GetPartition();
    const LcOaPartition *item = m_state->PathToUnitPartition(m_path);
    if (root && item && root->GetLinearUnits() != item->GetLinearUnits())
        m_linear_scale = LcOaUnit::ScaleFactor(static_cast<LcOaUnit::Linear>(item->GetLinearUnits()),
                                               static_cast<LcOaUnit::Linear>(root->GetLinearUnits()));
    return m_linear_scale;
}

LcOpFindContext::Found LcOpFindContext::Scaled(const LcOaData *data)
{
    Found found;
    found.m_data = data;
    if (data->IsLinearFloat()) {
        double scale = GetLinearScale();
        if (scale != 1.0) {
            m_scratch.SetLinearFloat(data->GetLinearFloat() * scale);
            found.m_data = &m_scratch;
        }
    }
    return found;
}

void LcOpFindContext::FillItemProps()
{
    m_props.Clear();
    LcOaNameDict *dict = GetNameDict();
    if (HasText(m_tail->GetUserNameEx()))
        m_props.AddWideString(LcOaNameDict::Find(nullptr, kUserName, dict), m_tail->GetUserNameEx());
    m_tail->GetClassUserName(&m_wide);
    m_props.AddWideString(LcOaNameDict::Find(nullptr, kClassUserName, dict), m_wide.GetString());
    m_wide.SetFromMultiString(m_tail->GetClassNameA());
    m_props.AddWideString(LcOaNameDict::Find(nullptr, kClassName, dict), m_wide.GetString());
    m_props.AddBoolean(LcOaNameDict::Find(nullptr, kHidden, dict), m_tail->IsOverrideHide());
    m_props.AddBoolean(LcOaNameDict::Find(nullptr, kRequired, dict), m_tail->IsOverrideShow());
}

LcOpFindContext::Found LcOpFindContext::FindProp(int index, const LcOaName *property)
{
    Found found;
    if (!m_tail || !property)
        return found;
    const LcOaPropertyVector *list = nullptr;
    if (index == 0) {
        FillItemProps();
        list = &m_props;
    } else {
        const LcOaAttribute *a = GetAttribute(index);
        if (!a)
            return found;
        if (HasText(a->GetUserNameEx()) && MatchInternal(property, kUserName)) {
            found.m_text = a->GetUserNameEx();
            return found;
        }
        if (a->IsOfType(LcOaPropertyAttribute::GetClassType())) {
            list = &static_cast<const LcOaPropertyAttribute *>(a)->GetPropertyVector();
        } else {
            m_props.Clear();
            a->GetProperties(&m_props, GetNameDict(), kAllProps);
            list = &m_props;
        }
    }
    for (int i = 0; i < list->Size(); ++i) {
        const LcOaProperty *p = (*list)[i];
        if (MatchProp(p->GetName(), property))
            return Scaled(&p->GetValue());
    }
    return found;
}

const LcOaName *LcOpFindContext::GetAttribClassNameEx(int index)
{
    if (index == 0 && m_tail)
        return ItemCategory();
    const LcOaAttribute *a = GetAttribute(index);
    if (!a)
        return nullptr;
    if (const LcOaName *own = a->GetClassNameEx())
        return own;
    a->GetClassUserName(&m_wide2);
    return LcOaNameDict::Find(m_wide2.GetString(), a->GetClassNameA(), GetNameDict());
}

const LcOaPropertyVector *LcOpFindContext::GetAttribProps(int index, int *perPath)
{
    *perPath = 0;
    if (!m_tail || index < 0 || index > m_num_attribs)
        return nullptr;
    m_props.Clear();
    if (index == 0) {
        *perPath = 1;
        FillItemProps();
        return &m_props;
    }
    const LcOaAttribute *a = GetAttribute(index);
    if (!a)
        return &m_props;
    if (HasText(a->GetUserNameEx()))
        m_props.AddWideString(LcOaNameDict::Find(nullptr, kUserName, GetNameDict()), a->GetUserNameEx());
    a->GetProperties(&m_props, GetNameDict(), kAllProps);
    double scale = GetLinearScale();
    if (scale != 1.0) {
        *perPath = 1;
        for (int i = 0; i < m_props.Size(); ++i) {
            LcOaData &value = m_props[i]->EditValue();
            if (value.IsLinearFloat())
                value.SetLinearFloat(value.GetLinearFloat() * scale);
        }
    }
    return &m_props;
}

int LcOpFindContext::IsPropsPerPath(int index)
{
    return index == 0 || GetLinearScale() != 1.0;
}
