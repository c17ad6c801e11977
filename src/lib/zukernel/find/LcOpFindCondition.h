// LcOpFindCondition: one test on one property of a model item, for example
// "the item has the category Material" or "the property Name equals a
// text". Conditions are value types; a condition holds one reference on
// each name it names. LcOpFindConditionVector combines them into groups:
// the conditions of a group must all hold, and the vector holds when any
// group holds.
#pragma once

#include "value/LcOaData.h"

class LcOaName;
class LcOaPathLink;
class LcOpFindCache;
class LcOpFindContext;
class LcOpUserPropertyData;
class LcUReadStream;
class LcUWriteStream;
class LcUXMLStream;

class LcOpFindCondition
{
public:
    enum Flags : unsigned
    {
        eATTRIB_INTERNAL = 0x01,
        eATTRIB_USER = 0x02,
        ePROP_INTERNAL = 0x04,
        ePROP_USER = 0x08,
        eIGNORE_CASE = 0x10,
        eNEGATE = 0x20,
        eNEW_GROUP = 0x40
    };

    enum Condition : unsigned
    {
        eNEVER = 0,
        eATTRIB = 1,
        eNO_ATTRIB = 2,
        ePROP = 3,
        eNO_PROP = 4,
        eSAME_TYPE = 5,
        eEQUALS = 6,
        eNOT_EQUALS = 7,
        eLESS_THAN = 8,
        eLESS_EQUAL = 9,
        eGREATER_EQUAL = 10,
        eGREATER_THAN = 11,
        eCONTAINS = 12,
        eWILDCARD = 13,
        eWITHIN_DAY = 14,
        eWITHIN_WEEK = 15
    };

    // The answer of the pre-check against the find caches.
    enum Any
    {
        eANY_NONE = 0,    // no item can match
        eANY_CERTAIN = 1, // some item matches for certain
        eANY_UNKNOWN = 2  // the caches cannot tell
    };

    LcOpFindCondition() = default;
    LcOpFindCondition(LcOaName *category, LcOaName *property, unsigned flags, unsigned test,
                      const LcOaData &value);
    LcOpFindCondition(const LcOpFindCondition &other);
    LcOpFindCondition &operator=(const LcOpFindCondition &other);
    ~LcOpFindCondition();

    // Names equal as names (both none counts as equal), flags, test and
    // value equal.
    bool operator==(const LcOpFindCondition &other) const;
    bool operator!=(const LcOpFindCondition &other) const { return !(*this == other); }
    void Clear();

    LcOaName *GetAttrib() const { return m_category; }
    LcOaName *GetPropA() const { return m_property; }
    unsigned GetFlags() const { return m_flags; }
    unsigned GetCondition() const { return m_test; }
    const LcOaData &GetValue() const { return m_value; }
    void SetAttrib(LcOaName *category);
    void SetPropA(LcOaName *property);
    void SetFlags(unsigned flags) { m_flags = flags; }
    void SetCondition(unsigned test) { m_test = test; }
    void SetValue(const LcOaData &value) { m_value = value; }

    // The test on the item at the end of path, negation applied. When
    // value is given it is first set to none and receives the value of the
    // property the test found (the "never" test leaves it untouched).
    int IsMatch(const LcOaPathLink *path, LcOpFindContext *context, LcOaData *value) const;
    // Whether some item of the model can match, from the find caches; with
    // validate set the caches are first filled as far as the answer needs.
    Any AnyMatch(LcOpFindContext *context, LcOpFindCache *cache, int validate) const;

    // Whether a change of user-defined properties that data describes
    // concerns this condition: its category (the item category when none)
    // and its property agree with the change's names, each compared by the
    // names the flags say and the change gives.
    int DependsOn(const LcOpUserPropertyData &data) const;

    // The category and property names as name objects of the stream (none
    // allowed), Enum flags, Enum test, then the value.
    void WriteContents(LcUWriteStream *stream) const;
    void ReadContents(LcUReadStream *stream);

    // Element "condition": attribute "test" (the test's name), attribute
    // "flags", then "category" and "property" (each a "name" element whose
    // attribute "internal" is the internal name and whose text is the user
    // name; written only when set) and "value". Names read are interned in
    // the name dictionary of the state attached to the stream.
    void SerialiseXML(LcUXMLStream *stream);
    static void elementCallback(LcUXMLStream *stream, const unsigned short *name, void *data);
    static void attributeCallback(LcUXMLStream *stream, const unsigned short *name, void *data);
    static void propertyCallback(LcUXMLStream *stream, const unsigned short *name, void *data);
    static void valueCallback(LcUXMLStream *stream, const unsigned short *name, void *data);

    // The XML name of a test, null for a number without one; the test of
    // an XML name, -1 for an unknown name.
    static const char *GetTestName(unsigned test);
    static int FindTestName(const char *name);

private:
    int Test(LcOpFindContext *context, LcOaData *value) const;
    Any AnyMatchUnnegated(LcOpFindContext *context, LcOpFindCache *cache, int validate) const;

    LcOaName *m_category = nullptr;
    LcOaName *m_property = nullptr;
    unsigned m_flags = 0;
    unsigned m_test = eNEVER;
    LcOaData m_value;
};
