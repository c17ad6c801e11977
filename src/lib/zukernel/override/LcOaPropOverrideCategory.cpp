/*
 * Holds one counted reference to a name object of its own, created by each constructor and
 * released by the destructor. Copying and assigning pass on the displayed text, not the name
 * object, so renaming one category leaves its copies unchanged.
 */
#include "override/LcOaPropOverrideCategory.h"

#include <cstring>

#include "name/LcOaName.h"
#include "property/LcOaProperty.h"

namespace
{

const unsigned short kEmpty[1] = {0};

LcOaName *NewName(const unsigned short *userName)
{
    LcOaName *name =
        new LcOaName(LcOaPropOverrideCategory::GetInternalCatName(), userName ? userName : kEmpty);
    // This is the reference that the destructor's Unref gives back.
    name->Ref();
    return name;
}

} // namespace

LcOaPropOverrideCategory::LcOaPropOverrideCategory() : m_name(NewName(kEmpty)) {}

LcOaPropOverrideCategory::LcOaPropOverrideCategory(const LcOaPropOverrideCategory &other)
    : m_name(NewName(other.m_name->GetUserNameA())), m_properties(other.m_properties)
{}

LcOaPropOverrideCategory &LcOaPropOverrideCategory::operator=(const LcOaPropOverrideCategory &other)
{
    if (this != &other) {
        // The existing name object is changed in place, so a pointer obtained from GetName still
        // refers to this category's name.
        m_name->SetUserName(other.m_name->GetUserNameA());
        m_properties = other.m_properties;
    }
    return *this;
}

LcOaPropOverrideCategory::~LcOaPropOverrideCategory()
{
    m_name->Unref();
}

bool LcOaPropOverrideCategory::operator==(const LcOaPropOverrideCategory &other) const
{
    return *m_name == *other.m_name && m_properties.Equal(other.m_properties);
}

void LcOaPropOverrideCategory::SetUserName(const unsigned short *userName)
{
    // Null becomes the empty string, the same rule as in NewName.
    m_name->SetUserName(userName ? userName : kEmpty);
}

void LcOaPropOverrideCategory::SetInternalName(const char *internalName)
{
    m_name->Init(internalName);
}

void LcOaPropOverrideCategory::DumpProperties(LcOaPropertyVector *out) const
{
    if (!out)
        return;
    out->Clear();
    // Null entries are skipped, so out can end up shorter than this list.
    for (int i = 0; i < m_properties.Size(); ++i)
        if (const LcOaProperty *property = m_properties[i])
            out->PushBackCopy(*property);
}

int LcOaPropOverrideCategory::IsInternalCatName(const char *name)
{
    // Null gives 0 without reaching strcmp; the match is exact and case-sensitive.
    return name && (std::strcmp(name, "LcOaPropOverrideCat") == 0 ||
                    std::strcmp(name, "LcOaPropOverrideCategory") == 0);
}

int LcOaPropOverrideCategory::IsInternalPropName(const char *name)
{
    return name && std::strcmp(name, "LcOaPropOverrideProp") == 0;
}
