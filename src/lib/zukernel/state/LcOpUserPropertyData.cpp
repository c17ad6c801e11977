/*
 * Builds and clears a property change record that holds bare pointers. The constructor from two
 * names takes their strings without copying, so these must stay valid as long as the record is
 * read.
 */
#include "state/LcOpUserPropertyData.h"

#include "name/LcOaName.h"

namespace
{

const unsigned short kEmptyWide[1] = {0};

const char *InternalOf(const LcOaName *name)
{
    // A null name and a name without an internal name both give "", so readers of such a record
    // get no null.
    return name && name->GetInternalName() ? name->GetInternalName() : "";
}

const unsigned short *UserOf(const LcOaName *name)
{
    return name && name->GetUserNameA() ? name->GetUserNameA() : kEmptyWide;
}

} // namespace

LcOpUserPropertyData::LcOpUserPropertyData(const LcOaName *attribute, const LcOaName *property, Type type)
    : m_path(nullptr), m_attribute_class_name(InternalOf(attribute)),
      m_attribute_user_name(UserOf(attribute)), m_property_class_name(InternalOf(property)),
      m_property_user_name(UserOf(property)), m_type(type)
{}

void LcOpUserPropertyData::Clear()
{
    m_path = nullptr;
    m_attribute_class_name = nullptr;
    m_property_class_name = nullptr;
    m_property_user_name = nullptr;
}
