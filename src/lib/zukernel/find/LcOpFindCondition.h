// LcOpFindCondition: one test on one property of a model item, for example
// "the item has the category Material" or "the property Name equals a
// text". Conditions are value types; a condition holds one reference on
// each name it names. LcOpFindConditionVector combines them into groups:
// the conditions of a group must all hold, and the vector holds when any
// group holds.
#pragma once

#include "value/LcOaData.h"

class LcOaName;
class LcOpUserPropertyData;
class LcUReadStream;
class LcUWriteStream;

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

    // Whether a change of user-defined properties that data describes
    // concerns this condition: its category (the item category when none)
    // and its property agree with the change's names, each compared by the
    // names the flags say and the change gives.
    int DependsOn(const LcOpUserPropertyData &data) const;

    // The category and property names as name objects of the stream (none
    // allowed), Enum flags, Enum test, then the value.
    void WriteContents(LcUWriteStream *stream) const;
    void ReadContents(LcUReadStream *stream);

private:
    LcOaName *m_category = nullptr;
    LcOaName *m_property = nullptr;
    unsigned m_flags = 0;
    unsigned m_test = eNEVER;
    LcOaData m_value;
};
