// LcOaPropertyAttribute: one named set of properties on a node: a category
// (its class name) with a list of name-value pairs, which it owns. Before
// version 4 a set travels through documents as a text attribute whose
// text and class name pack the properties, and reading turns it back.
#pragma once

#include "attribute/LcOaPassiveAttribute.h"
#include "property/LcOaPropertyVector.h"

class LcOaProperty;
class LcUStringBuffer;
class LcUWideStringBuffer;

class LcOaPropertyAttribute : public LcOaPassiveAttribute
{
public:
    // A null name gives an empty one.
    explicit LcOaPropertyAttribute(const unsigned short *userName = nullptr);
    // The user name and a copy of every property; flags, class name and
    // count start as for a new attribute.
    LcOaPropertyAttribute(const LcOaPropertyAttribute &other);
    ~LcOaPropertyAttribute() override;
    int GetType() const override;
    unsigned InternalSizeOf() const override;
    // With bit value 4 of where, one property record per property; else
    // each record and the characters of its wide-string value.
    std::uint64_t ExternalSizeOf(LcUVoidPtrDict *visited, int type, Location where) const override;
    // The attribute part, the user name below version 22, the count (Int32)
    // and each property.
    void WriteContents(LcUWriteStream *stream) const override;
    // Properties are read while the stream has no error; those read before
    // an error stay.
    void ReadContents(LcUReadStream *stream) override;
    // The explicit copy takes the properties over from an attribute that
    // nobody else holds; a shared one keeps them and the copy gets copies.
    LcOaSceneBase *MakeExplicit(LcOaExplicitDict *dict) override;
    // A copy of every property of the set.
    void GetProperties(LcOaPropertyVector *out, LcOaNameDict *names, WhichProps which) const override;

    int Size() const { return m_properties.Size(); }
    int Capacity() const { return m_properties.Capacity(); }
    int Empty() const { return m_properties.Empty(); }
    const LcOaProperty *operator[](int index) const { return m_properties[index]; }
    const LcOaPropertyVector &GetPropertyVector() const { return m_properties; }
    LcOaPropertyVector &EditProperties() { return m_properties; }
    void PushBack(const LcOaProperty &property) { m_properties.PushBackCopy(property); }
    void Clear() { m_properties.Clear(); }
    void Erase(LcOaProperty **first, LcOaProperty **last) { m_properties.Erase(first, last); }
    void SetProperties(const LcOaPropertyVector &properties);

    // Equal user names and equal properties; category and flags aside.
    bool operator==(const LcOaPropertyAttribute &other) const;
    bool operator!=(const LcOaPropertyAttribute &other) const { return !(*this == other); }

    void SetStableId(int id) { SetChildFlags((unsigned char)id); }
    int IsStableId() const { return GetChildFlags(); }

    // The packed text form: names holds the category's internal name and a
    // line per property (kind digit, internal name); values a line per
    // property (user name, ':', value text). Lines end in CR LF; a user name
    // loses what follows a ':' and a name what follows a CR LF.
    void Pack(LcUWideStringBuffer *values, LcUStringBuffer *names) const;
    // Appends the properties that the two texts describe, named through the
    // dictionary (which must be given); category receives the category's
    // internal name.
    void Unpack(const unsigned short *values, const char *names, LcOaNameDict *dict,
                LcUStringBuffer *category);

    static int Initialise();
    static int Terminate();
    static int IsInitialised();
    static int GetClassType() { return m_class_type; }
    static int m_class_type;

protected:
    LcOaPropertyVector m_properties;
};
