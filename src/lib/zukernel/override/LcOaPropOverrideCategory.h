// LcOaPropOverrideCategory: one property category that the reviewer
// attached to a model item: a displayed name and its properties. The
// category's name object always carries the internal name that marks
// user-defined categories, so property views can tell them from the model's.
#pragma once

#include "property/LcOaPropertyVector.h"

class LcOaName;

class LcOaPropOverrideCategory
{
public:
    LcOaPropOverrideCategory();
    // A new name with the other's user name, and copies of its properties.
    LcOaPropOverrideCategory(const LcOaPropOverrideCategory &other);
    // Copies the user name into this category's name and the properties.
    LcOaPropOverrideCategory &operator=(const LcOaPropOverrideCategory &other);
    virtual ~LcOaPropOverrideCategory();

    // Equal names and equal properties.
    bool operator==(const LcOaPropOverrideCategory &other) const;
    bool operator!=(const LcOaPropOverrideCategory &other) const { return !(*this == other); }

    LcOaName *GetName() const { return m_name; }
    const LcOaPropertyVector &GetProperties() const { return m_properties; }
    LcOaPropertyVector &EditProperties() { return m_properties; }
    void SetUserName(const unsigned short *userName);
    // Re-initialises the name with that internal name.
    void SetInternalName(const char *internalName);
    // Empties out, then appends a copy of every property.
    void DumpProperties(LcOaPropertyVector *out) const;

    static const char *GetInternalCatName() { return "LcOaPropOverrideCat"; }
    static const char *GetInternalPropName() { return "LcOaPropOverrideProp"; }
    // Also true for the name older documents used.
    static int IsInternalCatName(const char *name);
    static int IsInternalPropName(const char *name);

private:
    LcOaName *m_name;
    LcOaPropertyVector m_properties;
};
