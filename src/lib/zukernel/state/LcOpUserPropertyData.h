// LcOpUserPropertyData: what changed in the user-defined properties, the
// payload of the kernel's "LcOpUserPropertyEvent". It refers to strings and
// a path that it does not own.
#pragma once

class LcOaName;
class LcOaPathLink;

class LcOpUserPropertyData
{
public:
    enum Type
    {
        eTYPE_PATH_ADDED = 0,
        eTYPE_PATH_CHANGED = 1,
        eTYPE_PATH_REMOVED = 2,
        // A change that no single path carries.
        eTYPE_NO_PATH = 3
    };

    LcOpUserPropertyData(const LcOaPathLink *path = nullptr, const char *attributeClassName = nullptr,
                         const unsigned short *attributeUserName = nullptr,
                         const char *propertyClassName = nullptr,
                         const unsigned short *propertyUserName = nullptr, Type type = eTYPE_NO_PATH)
        : m_path(path), m_attribute_class_name(attributeClassName), m_attribute_user_name(attributeUserName),
          m_property_class_name(propertyClassName), m_property_user_name(propertyUserName), m_type(type)
    {}
    // The names' internal and user names; a missing name gives "" for both.
    LcOpUserPropertyData(const LcOaName *attribute, const LcOaName *property, Type type);
    LcOpUserPropertyData(const LcOpUserPropertyData &other) = default;
    LcOpUserPropertyData &operator=(const LcOpUserPropertyData &other) = default;

    // Forgets the path, the attribute class name and both property names.
    void Clear();

    const LcOaPathLink *GetPath() const { return m_path; }
    const char *GetAttributeClassName() const { return m_attribute_class_name; }
    const unsigned short *GetAttributeUserName() const { return m_attribute_user_name; }
    const char *GetPropertyClassName() const { return m_property_class_name; }
    const unsigned short *GetPropertyUserName() const { return m_property_user_name; }
    Type GetType() const { return m_type; }

private:
    const LcOaPathLink *m_path;
    const char *m_attribute_class_name;
    const unsigned short *m_attribute_user_name;
    const char *m_property_class_name;
    const unsigned short *m_property_user_name;
    Type m_type;
};
