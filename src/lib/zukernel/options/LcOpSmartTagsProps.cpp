/*
 * Keeps each line at the same index of three vectors and holds a counted reference to both of its
 * names, taken in AddLine and released in Empty. Copying, converting find conditions and restoring
 * all empty the record first and rebuild it through AddLine, so the vectors stay the same length.
 * Saving numbers the lines from 1 and records how many there are. Restoring uses that count to
 * ignore sub-sections left by a longer, earlier list, and falls back to the default lines when the
 * count is 0 or the section does not open.
 */
#include "options/LcOpSmartTagsProps.h"

#include <charconv>
#include <cstring>

#include "find/LcOpFindConditionVector.h"
#include "name/LcOaName.h"
#include "name/LcOaNameDict.h"
#include "options/LcOpOptionsSection.h"
#include "registry/LcUSysRegistry.h"
#include "registry/LcUSysRegistrySectionHandle.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideStringBuffer.h"

namespace
{

// The values that sit directly in the section are written and read with this mode; the numbered
// sub-sections are written with kLineMode and read with kReadMode, both 11.
constexpr LcUSysRegistry::Mode kHeaderMode = 9;
constexpr LcUSysRegistry::Mode kLineMode = 11;

bool SameName(const LcOaName *a, const LcOaName *b)
{
    // Covers two null names as well, so two lines without a property match; a null against a real
    // name is unequal below.
    if (a == b)
        return true;
    return a && b && *a == *b;
}

// The decimal number a sub-section is named by; 0 when it is none.
long long LineNumber(const char *key)
{
    long long value = 0;
    if (!key)
        return 0;
    const char *end = key + std::strlen(key);
    auto result = std::from_chars(key, end, value);
    // The whole key must be consumed: "12" gives 12, while "12a" stops early and a number too
    // large for long long reports an error, so both give 0.
    if (result.ec != std::errc() || result.ptr != end)
        return 0;
    return value;
}

LcOaName *MakeName(const unsigned short *user, const char *internal)
{
    return LcOaNameDict::Find(user, internal, nullptr);
}

} // namespace

LcOpSmartTagsProps::LcOpSmartTagsProps() = default;

LcOpSmartTagsProps::LcOpSmartTagsProps(const LcOpSmartTagsProps &other)
{
    *this = other;
}

LcOpSmartTagsProps &LcOpSmartTagsProps::operator=(const LcOpSmartTagsProps &other)
{
    // Empty would otherwise release and drop the very lines about to be copied.
    if (this == &other)
        return *this;
    Empty();
    for (int i = 0; i < other.GetNumLines(); ++i)
        AddLine(other.m_categories[(size_t)i], other.m_properties[(size_t)i], other.m_flags[(size_t)i]);
    m_hide_category = other.m_hide_category;
    return *this;
}

LcOpSmartTagsProps::~LcOpSmartTagsProps()
{
    Empty();
}

void LcOpSmartTagsProps::Empty()
{
    for (LcOaName *name : m_categories)
        if (name)
            name->Unref();
    for (LcOaName *name : m_properties)
        if (name)
            name->Unref();
    m_categories.clear();
    m_properties.clear();
    m_flags.clear();
}

void LcOpSmartTagsProps::AddLine(LcOaName *category, LcOaName *property, unsigned flags)
{
    // Each line holds its own reference, so the same name may stand in several lines; Empty drops
    // one per line.
    if (category)
        category->Ref();
    if (property)
        property->Ref();
    m_categories.push_back(category);
    m_properties.push_back(property);
    m_flags.push_back(flags);
}

void LcOpSmartTagsProps::SetDefaults()
{
    Empty();
    for (LcOaName::StandardNameEnum which :
         {LcOaName::eSCENE_BASE_USER_NAME, LcOaName::eSCENE_BASE_CLASS_USER_NAME}) {
        LcOaName *category = MakeName(nullptr, "LcOaNode");
        LcUWideStringBuffer user;
        LcOaName::StandardUserName(which, &user);
        LcOaName *property = MakeName(user.GetString(), LcOaName::StandardInternalName(which));
        // New names: the line holds their only references.
        AddLine(category, property, 0);
    }
}

int LcOpSmartTagsProps::SetFromFindConditions(const LcOpFindConditionVector &conditions,
                                              LcUWideStringBuffer *error)
{
    Empty();
    for (int i = 0; i < conditions.Size(); ++i) {
        const LcOpFindCondition *condition = conditions[i];
        const char *missing = nullptr;
        // The property is checked first, so a condition lacking both reports the property. The
        // index in the text counts from 0: a gap in the second condition prints 1.
        if (!condition || !condition->GetPropA())
            missing = "Tarnwick Error (collection index:%d): 'Property' required !";
        else if (!condition->GetAttrib())
            missing = "Tarnwick Error (collection index:%d): 'Attribute' required";
        if (missing) {
            if (error) {
                LcUStringBuffer text;
                text.Format(missing, i);
                error->SetFromUTF8String(text.GetString());
            }
            return 0;
        }
        AddLine(condition->GetAttrib(), condition->GetPropA(), condition->GetFlags());
    }
    return 1;
}

bool LcOpSmartTagsProps::operator==(const LcOpSmartTagsProps &other) const
{
    // Guards the indexing below. Position matters too: the same lines in another order are
    // unequal.
    if (m_categories.size() != other.m_categories.size())
        return false;
    for (size_t i = 0; i < m_categories.size(); ++i)
        if (!SameName(m_categories[i], other.m_categories[i]) ||
            !SameName(m_properties[i], other.m_properties[i]))
            return false;
    return true;
}

void LcOpSmartTagsProps::RegisterValues() const
{
    LcUStringBuffer s;
    LcOpOptionsSection::Make(&s, "Smart Tags");
    static const unsigned short kEmpty[] = {0};
    int written = 0;
    for (size_t i = 0; i < m_categories.size(); ++i) {
        const LcOaName *category = m_categories[i];
        // Lines without a category are left out and the numbering closes up: categories A, null, B
        // become sub-sections 1 and 2, while i still picks B's property and flags at index 2.
        if (!category)
            continue;
        ++written;
        LcUStringBuffer number;
        number.Format("%d", written);
        LcUStringBuffer sub;
        LcUSysRegistry::MakeSubSection(&sub, s, number);
        const LcOaName *property = m_properties[i];
        LcUSysRegistry::SetString(sub, "category_internal_name",
                                  category->GetInternalName() ? category->GetInternalName() : "", kLineMode);
        LcUSysRegistry::SetWideString(sub, "category_user_name",
                                      category->GetUserNameA() ? category->GetUserNameA() : kEmpty,
                                      kLineMode);
        LcUSysRegistry::SetString(sub, "property_internal_name",
                                  property && property->GetInternalName() ? property->GetInternalName() : "",
                                  kLineMode);
        LcUSysRegistry::SetWideString(
            sub, "property_user_name",
            property && property->GetUserNameA() ? property->GetUserNameA() : kEmpty, kLineMode);
        LcUSysRegistry::SetInt32(sub, "flags", (int)m_flags[i], kLineMode);
    }
    // Sub-sections are not deleted here, so when five lines shrink to two, 3 to 5 may remain in
    // the store; the 2 written here tells RestoreValues to skip them.
    LcUSysRegistry::SetInt32(s, "last_valid_entry", written, kHeaderMode);
    LcUSysRegistry::SetInt32(s, "hide_category", m_hide_category, kHeaderMode);
}

void LcOpSmartTagsProps::RestoreValues()
{
    Empty();
    LcUStringBuffer s;
    LcOpOptionsSection::Make(&s, "Smart Tags");
    // Read before the fallback to defaults, which leaves the switch alone, so a stored value
    // counts even when no lines are stored.
    m_hide_category = LcUSysRegistry::GetInt32(s, "hide_category", m_hide_category, kHeaderMode);
    int count = LcUSysRegistry::GetInt32(s, "last_valid_entry", 0, kHeaderMode);
    // A count of 0, whether stored or missing, leaves the handle null, so a list saved empty comes
    // back as the default lines.
    LcUSysRegistrySectionHandle *handle =
        count != 0 ? LcUSysRegistry::OpenSection(s, LcOpOptionsSection::kReadMode, 1) : nullptr;
    if (!handle) {
        SetDefaults();
        return;
    }
    static const unsigned short kEmpty[] = {0};
    const int mode = LcOpOptionsSection::kReadMode;
    for (; handle->IsValid(); handle->Next()) {
        if (LineNumber(handle->GetKey()) > count)
            continue;
        LcUStringBuffer sub;
        LcUSysRegistry::MakeSubSection(&sub, s, handle->GetKey());
        LcUStringBuffer categoryInternal, propertyInternal;
        LcUWideStringBuffer categoryUser, propertyUser;
        LcUSysRegistry::GetString(sub, "category_internal_name", "", &categoryInternal, mode);
        // A line needs a category with an internal name, so one saved with an empty name is
        // dropped. An empty property name below only means the line has no property.
        if (categoryInternal.IsNull() || categoryInternal.IsEmpty())
            continue;
        LcUSysRegistry::GetWideString(sub, "category_user_name", kEmpty, &categoryUser, mode);
        LcUSysRegistry::GetString(sub, "property_internal_name", "", &propertyInternal, mode);
        LcUSysRegistry::GetWideString(sub, "property_user_name", kEmpty, &propertyUser, mode);
        unsigned flags = (unsigned)LcUSysRegistry::GetInt32(sub, "flags", 0, mode);
        LcOaName *category = MakeName(categoryUser.GetString(), categoryInternal.GetString());
        LcOaName *property = nullptr;
        if (!propertyInternal.IsNull() && !propertyInternal.IsEmpty())
            property = MakeName(propertyUser.GetString(), propertyInternal.GetString());
        AddLine(category, property, flags);
    }
    LcUSysRegistry::CloseSection(handle);
}
