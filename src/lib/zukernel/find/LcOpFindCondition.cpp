/*
 * Decides whether an item satisfies one find condition, made of a category, a property, a test, a
 * value and flags, and estimates from a cache whether any item could. IsMatch loads the flags and
 * the path into the context, runs Test and applies negation last; AnyMatch does the same around
 * AnyMatchUnnegated with a three-way answer, and the two must agree on what a missing category or
 * property means. The condition holds references on its two names, so changes to them go through
 * SetName. It is also stored in binary, in a fixed field order, and in XML, where adapters carry
 * the names and the test and set them once their element is complete.
 */
#include "find/LcOpFindCondition.h"

#include <cstdint>

#include "error/LcUError.h"
#include "find/LcOpFindContext.h"
#include "find/LcOpFindText.h"
#include "findcache/LcOpFindCache.h"
#include "name/LcOaName.h"
#include "name/LcOaNameDict.h"
#include "search/LcOpFind.h"
#include "state/LcOpState.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideLiteral.h"
#include "string/LcUWideStringBuffer.h"
#include "xml/LcUXMLStream.h"
#include "xml/LcUXMLValueAdapter.h"
#include "state/LcOpUserPropertyData.h"
#include "string/LcUString.h"
#include "string/LcUWideString.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"

namespace
{

// The slot owns one reference to its name, and null empties it. The new name is referenced before
// the old one is released, so it cannot vanish if the old name was what kept it alive.
void SetName(LcOaName **slot, LcOaName *name)
{
    if (*slot == name)
        return;
    if (name)
        name->Ref();
    if (*slot)
        (*slot)->Unref();
    *slot = name;
}

// The internal name of the item category, which a condition without a
// category looks in.
constexpr const char *kItemCategory = "LcOaNode";

// Whether a name agrees with a change's internal and user names; a side
// the flag excludes, or the change does not give, is not compared.
int Agrees(const char *internal, const unsigned short *user, const char *changeInternal,
           const unsigned short *changeUser, int compareInternal, int compareUser)
{
    if (compareInternal && changeInternal && !LcUString::Equal(internal, changeInternal))
        return 0;
    // A condition whose name has no user name agrees with any changed user name; the internal
    // comparison above makes no such allowance.
    if (compareUser && changeUser && user && !LcUWideString::Equal(user, changeUser))
        return 0;
    return 1;
}

// The periods of the day and week tests, in seconds.
constexpr std::int64_t kDay = 86400;
constexpr std::int64_t kWeek = 604800;

// The XML names of the tests, by test number.
const char *const kTestNames[] = {"never",     "attrib",     "no_attrib",     "prop",
                                  "no_prop",   "same_type",  "equals",        "not_equals",
                                  "less_than", "less_equal", "greater_equal", "greater_than",
                                  "contains",  "wildcard",   "within_day",    "within_week"};
// Taken from the table, so the valid test numbers are 0 to 15 and follow the table when it grows.
// The position of a name is its test number, so the order must stay in step with the enum.
constexpr unsigned kNumTests = sizeof kTestNames / sizeof kTestNames[0];

constexpr LcUWideLiteral kConditionElement(u"condition");
constexpr LcUWideLiteral kCategoryElement(u"category");
constexpr LcUWideLiteral kPropertyElement(u"property");
constexpr LcUWideLiteral kValueElement(u"value");
constexpr LcUWideLiteral kNameElement(u"name");
constexpr LcUWideLiteral kTestValue(u"test");
constexpr LcUWideLiteral kFlagsValue(u"flags");
constexpr LcUWideLiteral kInternalValue(u"internal");

// The four orderings on two values of one kind.
template <typename T>
int Ordered(unsigned test, T property, T condition)
{
    // The property's value is the left operand: property 5 against condition 10 holds for
    // eLESS_THAN and fails for eGREATER_THAN. A test that is no ordering, such as eCONTAINS on an
    // integer, ends in the default and matches nothing.
    switch (test) {
    case LcOpFindCondition::eLESS_THAN:
        return property < condition;
    case LcOpFindCondition::eLESS_EQUAL:
        return property <= condition;
    case LcOpFindCondition::eGREATER_EQUAL:
        return property >= condition;
    case LcOpFindCondition::eGREATER_THAN:
        return property > condition;
    default:
        return 0;
    }
}

// Applies the negation flag to a pre-check answer: a certain match of the
// unnegated test says nothing of the negated one, and no match at all makes
// the negated test hold for every item.
LcOpFindCondition::Any Negated(LcOpFindCondition::Any any)
{
    switch (any) {
    case LcOpFindCondition::eANY_NONE:
        return LcOpFindCondition::eANY_CERTAIN;
    default:
        return LcOpFindCondition::eANY_UNKNOWN;
    }
}

// The name dictionary that names read from XML are interned in.
LcOaNameDict *XMLNameDict(LcUXMLStream *stream)
{
    // The state's dictionary takes precedence; the stream's own serves only when no state is
    // attached to the stream.
    if (LcOpState *state = LcOpState::GetFromXMLStream(stream))
        return state->EditNameDict();
    return LcOaNameDict::GetFromXMLStream(stream);
}

// The "name" element of a category or property: it carries the name as
// texts and sets the condition's name when the element is complete.
class NameAdapter : public LcUXMLValueAdapter
{
public:
    NameAdapter(LcOpFindCondition *condition, int property, LcOaNameDict *dict)
        : m_condition(condition), m_property(property), m_dict(dict)
    {}
    void Apply() override
    {
        LcUStringBuffer internal;
        if (!m_internal.IsNull())
            m_internal.ExtractUTF8String(&internal);
        const char *i = internal.GetString();
        const unsigned short *u = m_user.IsEmpty() ? nullptr : m_user.GetString();
        // With neither side given, the condition's name is left as it is, which after the Clear at
        // the start of reading means no name.
        if ((!i || !*i) && !u)
            return;
        // A name known only by its user side is looked up with an empty internal name, since the
        // internal argument is passed as text and not as null.
        LcOaName *name = LcOaNameDict::Find(u, i ? i : "", m_dict);
        if (m_property)
            m_condition->SetPropA(name);
        else
            m_condition->SetAttrib(name);
    }

    LcOpFindCondition *m_condition;
    int m_property;
    LcOaNameDict *m_dict;
    // The stream is given pointers to these two texts, so they live in the heap-allocated adapter
    // and not on the stack of SerialiseName.
    LcUWideString m_internal;
    LcUWideStringBuffer m_user;
};

// The "test" attribute: the test's name, looked up when the element is
// complete.
class TestAdapter : public LcUXMLValueAdapter
{
public:
    explicit TestAdapter(LcOpFindCondition *condition) : m_condition(condition) {}
    void Apply() override
    {
        // A missing attribute leaves the eNEVER that Clear has set.
        if (m_text.IsNull())
            return;
        LcUStringBuffer utf8;
        m_text.ExtractUTF8String(&utf8);
        int test = LcOpFindCondition::FindTestName(utf8.GetString());
        // An unknown name is no read error: after the warning the condition becomes eNEVER, which
        // matches nothing, or everything when eNEGATE is set.
        if (test < 0) {
            LcUError::Post(LcUError::eWARNING, LcOpFind::GetComponent(), "Unrecognised condition value");
            test = LcOpFindCondition::eNEVER;
        }
        m_condition->SetCondition((unsigned)test);
    }

    LcOpFindCondition *m_condition;
    LcUWideString m_text;
};

void SerialiseName(LcUXMLStream *stream, LcOpFindCondition *condition, int property)
{
    // The adapter is handed to the stream and not deleted here, because Apply needs it after the
    // calls below have registered its texts.
    NameAdapter *adapter = new NameAdapter(condition, property, XMLNameDict(stream));
    if (stream->IsWriting()) {
        const LcOaName *name = property ? condition->GetPropA() : condition->GetAttrib();
        if (name) {
            adapter->m_internal.SetFromUTF8String(name->GetInternalName() ? name->GetInternalName() : "");
            adapter->m_user.SetString(name->GetUserNameA());
        }
    }
    stream->AddValueAdapter(adapter);
    stream->BeginValueElement(kNameElement);
    stream->ValueWideString(kInternalValue, &adapter->m_internal);
    stream->ContentWideStringBuffer(&adapter->m_user);
    stream->EndElement();
}

void NameCallback(LcUXMLStream *stream, const unsigned short *, void *data)
{
    // The pair is a local of attributeCallback or propertyCallback, so the pointer is good only
    // until that function returns.
    auto *slot = static_cast<std::pair<LcOpFindCondition *, int> *>(data);
    SerialiseName(stream, slot->first, slot->second);
}

// Two missing names are the same and a missing one differs from any present one. Distinct name
// objects still count as the same when their contents compare equal.
bool SameName(const LcOaName *a, const LcOaName *b)
{
    if (!a || !b)
        return a == b;
    return a == b || *a == *b;
}

} // namespace

LcOpFindCondition::LcOpFindCondition(LcOaName *category, LcOaName *property, unsigned flags, unsigned test,
                                     const LcOaData &value)
    : m_flags(flags), m_test(test), m_value(value)
{
    // SetName reads the old pointer before it stores the new one, so both name pointers must
    // already be null when the constructor body runs.
    SetAttrib(category);
    SetPropA(property);
}

LcOpFindCondition::LcOpFindCondition(const LcOpFindCondition &other)
    : m_flags(other.m_flags), m_test(other.m_test), m_value(other.m_value)
{
    // The names go through the setters and not the initialiser list so that the copy takes
    // references of its own; the destructor releases them.
    SetAttrib(other.m_category);
    SetPropA(other.m_property);
}

LcOpFindCondition &LcOpFindCondition::operator=(const LcOpFindCondition &other)
{
    if (this != &other) {
        SetAttrib(other.m_category);
        SetPropA(other.m_property);
        m_flags = other.m_flags;
        m_test = other.m_test;
        m_value = other.m_value;
    }
    return *this;
}

LcOpFindCondition::~LcOpFindCondition()
{
    Clear();
}

bool LcOpFindCondition::operator==(const LcOpFindCondition &other) const
{
    return SameName(m_category, other.m_category) && SameName(m_property, other.m_property) &&
           m_flags == other.m_flags && m_test == other.m_test && m_value == other.m_value;
}

void LcOpFindCondition::Clear()
{
    // Releases both names and leaves a condition that matches nothing: the flags are zeroed too,
    // so no eNEGATE is left to turn eNEVER into a match for everything.
    SetAttrib(nullptr);
    SetPropA(nullptr);
    m_flags = 0;
    m_test = eNEVER;
    m_value = LcOaData();
}

void LcOpFindCondition::SetAttrib(LcOaName *category)
{
    SetName(&m_category, category);
}

void LcOpFindCondition::SetPropA(LcOaName *property)
{
    SetName(&m_property, property);
}

// Tells whether a change to user property data can affect this condition. A condition without a
// category is compared as the item category, with no user name. With neither side's flag set both
// names are compared; eATTRIB_USER drops the internal comparison and eATTRIB_INTERNAL the user
// one, and the property flags work alike.
int LcOpFindCondition::DependsOn(const LcOpUserPropertyData &data) const
{
    const char *internal = m_category ? m_category->GetInternalName() : kItemCategory;
    const unsigned short *user = m_category ? m_category->GetUserNameA() : nullptr;
    if (!Agrees(internal, user, data.GetAttributeClassName(), data.GetAttributeUserName(),
                !(m_flags & eATTRIB_USER), !(m_flags & eATTRIB_INTERNAL)))
        return 0;
    // Without a property the condition concerns the whole category, so agreement on the category
    // is enough.
    if (!m_property)
        return 1;
    return Agrees(m_property->GetInternalName(), m_property->GetUserNameA(), data.GetPropertyClassName(),
                  data.GetPropertyUserName(), !(m_flags & ePROP_USER), !(m_flags & ePROP_INTERNAL));
}

// The order of category, property, flags, test and value is the format; ReadContents must take
// them in the same order.
void LcOpFindCondition::WriteContents(LcUWriteStream *stream) const
{
    LcOaName::Write(stream, m_category);
    LcOaName::Write(stream, m_property);
    stream->WriteEnum(m_flags);
    stream->WriteEnum(m_test);
    m_value.Write(stream);
}

void LcOpFindCondition::ReadContents(LcUReadStream *stream)
{
    Clear();
    LcOaName *category = LcOaName::Read(stream);
    // The stream is checked before the name is stored. A failure here or after the property leaves
    // the test at eNEVER from Clear, so a half-read condition matches nothing by itself.
    if (stream->IsError())
        return;
    SetAttrib(category);
    LcOaName *property = LcOaName::Read(stream);
    if (stream->IsError())
        return;
    SetPropA(property);
    m_flags = stream->ReadEnum();
    m_test = stream->ReadEnum();
    m_value.Read(stream);
}

int LcOpFindCondition::IsMatch(const LcOaPathLink *path, LcOpFindContext *context, LcOaData *value) const
{
    int negate = (m_flags & eNEGATE) != 0;
    // Answered before the context is touched, and value is then left as the caller passed it. A
    // negated eNEVER matches every item.
    if (m_test == eNEVER)
        return negate;
    if (value)
        value->SetNone();
    // Test passes neither flags nor path to its look-ups, so both must be in the context before it
    // runs.
    context->SetFlags(m_flags);
    context->SetPath(path);
    int result = Test(context, value) ? 1 : 0;
    // Negation covers the whole test, missing data included. For an item that lacks the property,
    // eEQUALS with eNEGATE gives 1, because Test answers 0, while eNOT_EQUALS gives 0.
    return negate ? !result : result;
}

int LcOpFindCondition::Test(LcOpFindContext *context, LcOaData *value) const
{
    if (m_test == eATTRIB || m_test == eNO_ATTRIB) {
        int found = context->FindAttrib(m_category) >= 0;
        return m_test == eATTRIB ? found : !found;
    }
    // The remaining tests all need a property to look for; even eNO_PROP fails without one.
    if (!m_property)
        return 0;
    LcOpFindContext::Found found;
    // The item category has pseudo properties that are tried first; when none fits, the search
    // goes on through the item's attributes.
    if (context->IsItemCategory(m_category))
        found = context->FindItemPseudoProp(m_property);
    if (!found.IsFound()) {
        int index = context->FindAttrib(m_category);
        // An item without the category does not match eNO_PROP either: that test asks for an item
        // that has the category but lacks the property.
        if (index < 0)
            return 0;
        found = context->FindProp(index, m_property);
        if (!found.IsFound())
            return m_test == eNO_PROP;
    }
    // Copied before the value is compared, so the caller receives the property's value even when
    // the test then fails.
    if (value)
        found.CopyTo(value);
    if (m_test == ePROP)
        return 1;
    if (m_test == eNO_PROP)
        return 0;

    // The value tests need values of one storage type.
    LcOaData::Type type = found.GetType();
    const LcOaData &mine = m_value;
    // A find without m_data offers only a wide string, so it passes only against a wide-string
    // condition. The later uses of found.m_data rely on this: they are reached only when the
    // condition's value is not a wide string.
    int sameType = found.m_data ? found.m_data->StorageTypeEquals(mine) : mine.IsWideString();
    // Differing types fail every value test, eNOT_EQUALS included: an integer property does not
    // match "not equal" to a string.
    if (!sameType)
        return 0;
    if (m_test == eSAME_TYPE)
        return 1;

    int ignoreCase = (m_flags & eIGNORE_CASE) != 0;
    if (m_test == eEQUALS || m_test == eNOT_EQUALS) {
        int equal;
        // The case-sensitive branch treats two null strings as equal explicitly; a null against a
        // real string is left to LcUWideString::Equal.
        if (mine.IsWideString())
            equal = ignoreCase ? LcOpFindText::EqualNoCase(found.GetWideString(), mine.GetWideString())
                               : LcUWideString::Equal(found.GetWideString(), mine.GetWideString()) ||
                                     (!found.GetWideString() && !mine.GetWideString());
        else
            equal = found.m_data->StorageValueEquals(mine);
        return m_test == eEQUALS ? equal : !equal;
    }

    if (mine.IsAnyFloat())
        return Ordered(m_test, found.m_data->GetAnyFloat(), mine.GetAnyFloat());
    if (mine.IsInt32())
        return Ordered(m_test, found.m_data->GetInt32(), mine.GetInt32());
    if (mine.IsTime()) {
        std::int64_t t = found.m_data->GetTime();
        std::int64_t c = mine.GetTime();
        // The condition's time is the end of the window, and the start is excluded. With c =
        // 1000000, a day reaches back to 913600: 913601 and 1000000 match, 913600 and 1000001 do
        // not.
        if (m_test == eWITHIN_DAY)
            return t <= c && t > c - kDay;
        if (m_test == eWITHIN_WEEK)
            return t <= c && t > c - kWeek;
        return Ordered(m_test, t, c);
    }
    if (type == LcOaData::eTYPE_WIDE_STRING && (m_test == eCONTAINS || m_test == eWILDCARD)) {
        const unsigned short *text = found.GetWideString();
        const unsigned short *operand = mine.GetWideString();
        if (ignoreCase) {
            // Both upper-cased texts are needed at once, hence two separate scratch slots. They
            // belong to the context, and each such comparison overwrites them.
            std::u16string *a = context->GetScratchText(0);
            std::u16string *b = context->GetScratchText(1);
            LcOpFindText::UpperCase(text, a);
            LcOpFindText::UpperCase(operand, b);
            if (m_test == eCONTAINS)
                return LcOpFindText::Contains(*a, *b);
            // The pattern comes first here and the text second, the reverse of Contains.
            return LcOpFindText::WildcardMatch(b->data(), (int)b->size(), a->data(), (int)a->size());
        }
        if (m_test == eCONTAINS)
            return LcOpFindText::Contains(text, operand);
        return LcOpFindText::WildcardMatch(operand, text);
    }
    // Reached by pairings with no meaning, such as an ordering test on two strings; they match
    // nothing.
    return 0;
}

// Estimates without visiting items: eANY_NONE rules out a match, eANY_CERTAIN promises one, and
// eANY_UNKNOWN means the items must be tested. A nonzero validate allows the cache to be brought
// up to date on the way; otherwise it is used as it stands.
LcOpFindCondition::Any LcOpFindCondition::AnyMatch(LcOpFindContext *context, LcOpFindCache *cache,
                                                   int validate) const
{
    if (m_test == eNEVER)
        return (m_flags & eNEGATE) ? eANY_CERTAIN : eANY_NONE;
    Any any = AnyMatchUnnegated(context, cache, validate);
    return (m_flags & eNEGATE) ? Negated(any) : any;
}

namespace
{

// The sub-cache of a dictionary cache named as the flags say: by name
// object, else (when a flag asks for one side only) by comparing that side
// with every entry in order.
template <typename Cache>
auto FindSub(const Cache *cache, const LcOaName *name, int byInternal, int byUser)
    -> decltype(cache->Find(name))
{
    auto found = cache->Find(name);
    // The search by name object is enough unless a flag limits the comparison to one side; only
    // then are the entries scanned, and the first that agrees is taken.
    if (found || !(byInternal || byUser))
        return found;
    for (int i = 0; i < cache->GetNumSubCaches(); ++i) {
        auto sub = cache->GetSubCache(i);
        const LcOaName *n = sub->GetName();
        if (!n)
            continue;
        if (byUser ? LcUWideString::Equal(n->GetUserNameA(), name->GetUserNameA())
                   : LcUString::Equal(n->GetInternalName(), name->GetInternalName()))
            return sub;
    }
    return nullptr;
}

} // namespace

LcOpFindCondition::Any LcOpFindCondition::AnyMatchUnnegated(LcOpFindContext *context, LcOpFindCache *cache,
                                                            int validate) const
{
    if (!cache)
        return eANY_UNKNOWN;
    // Without leave to validate, an invalid cache proves nothing, so the answer is unknown and not
    // none.
    if (validate)
        cache->Validate(LcOpFindCacheBase::eVALIDATE_ALL);
    else if (!cache->IsValid())
        return eANY_UNKNOWN;
    // A name missing from the cache proves its absence only when the cache is complete; the
    // answers below turn to unknown when this is 0.
    int rootValid = cache->GetValid() == LcOpFindCacheBase::eVALID;

    LcOaName *item = nullptr;
    const LcOaName *categoryName = m_category;
    if (!categoryName) {
        // The item category's name is referenced just for the look-up and released right after it,
        // since what is kept from FindSub is the sub-cache and not the name.
        item = LcOaNameDict::Find(nullptr, kItemCategory, context ? context->GetNameDict() : nullptr);
        item->Ref();
        categoryName = item;
    }
    LcOpFindPropertyCache *category =
        FindSub(cache, categoryName, (m_flags & eATTRIB_INTERNAL) && !(m_flags & eATTRIB_USER),
                (m_flags & eATTRIB_USER) != 0);
    if (item)
        item->Unref();

    if (m_test == eATTRIB)
        return category ? eANY_CERTAIN : rootValid ? eANY_NONE : eANY_UNKNOWN;
    // A cached category shows that some item has it, not that another lacks it, so the answer is
    // open. Absent from a complete cache, it is lacking everywhere and the test is certain to
    // hold.
    if (m_test == eNO_ATTRIB)
        return category ? eANY_UNKNOWN : rootValid ? eANY_CERTAIN : eANY_UNKNOWN;
    if (!m_property)
        return eANY_NONE;
    // Agrees with Test, which answers 0 for an item without the category, eNO_PROP included.
    if (!category)
        return rootValid ? eANY_NONE : eANY_UNKNOWN;

    if (category->GetValid() == LcOpFindCacheBase::eINVALID) {
        if (!validate)
            return eANY_UNKNOWN;
        category->Validate(LcOpFindCacheBase::eVALIDATE_FIRST_ADDED);
    }
    int byInternal = (m_flags & ePROP_INTERNAL) && !(m_flags & ePROP_USER);
    int byUser = (m_flags & ePROP_USER) != 0;
    LcOpFindValueCache *property = FindSub(category, m_property, byInternal, byUser);
    // Fills the category's cache a step at a time and stops as soon as the property turns up,
    // which spares a full pass. It also ends when the cache is no longer partial, or when a step
    // leaves the step count unchanged; without that last check a stalled cache would loop for
    // ever.
    while (!property && validate && category->GetValid() == LcOpFindCacheBase::ePARTIAL) {
        double before = category->GetNumSteps();
        category->Validate(LcOpFindCacheBase::eVALIDATE_FIRST_ADDED);
        property = FindSub(category, m_property, byInternal, byUser);
        if (category->GetNumSteps() == before)
            break;
    }
    int categoryValid = category->GetValid() == LcOpFindCacheBase::eVALID;
    if (m_test == ePROP)
        return property ? eANY_CERTAIN : categoryValid ? eANY_NONE : eANY_UNKNOWN;
    if (m_test == eNO_PROP)
        return property ? eANY_UNKNOWN : categoryValid ? eANY_CERTAIN : eANY_UNKNOWN;
    // The value tests stop at the property's presence: its cached values are not compared here, so
    // a property that exists leaves the answer open.
    return property ? eANY_UNKNOWN : categoryValid ? eANY_NONE : eANY_UNKNOWN;
}

const char *LcOpFindCondition::GetTestName(unsigned test)
{
    // Null for a number outside the table; SerialiseXML relies on this to warn and leave the
    // attribute out.
    return test < kNumTests ? kTestNames[test] : nullptr;
}

int LcOpFindCondition::FindTestName(const char *name)
{
    // A null name skips the loop and gives -1, like an unknown one; "within_day" gives 14.
    for (unsigned i = 0; name && i < kNumTests; ++i)
        if (LcUString::Equal(name, kTestNames[i]))
            return (int)i;
    return -1;
}

// One routine serves both directions. When writing, the current values are put into the adapters
// and elements; when reading, the same calls tell the stream where each part belongs.
void LcOpFindCondition::SerialiseXML(LcUXMLStream *stream)
{
    int writing = stream->IsWriting();
    TestAdapter *test = new TestAdapter(this);
    int hasTest = 1;
    if (writing) {
        const char *name = GetTestName(m_test);
        if (name) {
            test->m_text.SetFromUTF8String(name);
        } else {
            hasTest = 0;
            LcUError::Post(LcUError::eWARNING, LcOpFind::GetComponent(), "Unrecognised condition value: %d",
                           (int)m_test);
        }
    } else {
        // Parts absent from the XML thus take the cleared state and do not keep values from before
        // the read.
        Clear();
    }
    stream->AddValueAdapter(test);
    stream->BeginElement(kConditionElement);
    if (hasTest)
        stream->ValueWideString(kTestValue, &test->m_text);
    stream->ValueNat32(kFlagsValue, &m_flags);
    // When reading, the category and the property are always announced, since their presence is
    // not yet known; when writing, a missing one produces no element.
    if (!writing || m_category)
        stream->ChildElement(kCategoryElement, attributeCallback, this);
    if (!writing || m_property)
        stream->ChildElement(kPropertyElement, propertyCallback, this);
    stream->ChildElement(kValueElement, valueCallback, this);
    stream->EndElement();
}

void LcOpFindCondition::elementCallback(LcUXMLStream *stream, const unsigned short *, void *data)
{
    static_cast<LcOpFindCondition *>(data)->SerialiseXML(stream);
}

void LcOpFindCondition::attributeCallback(LcUXMLStream *stream, const unsigned short *, void *data)
{
    // The second member selects the name for SerialiseName: 0 is the category, 1 the property.
    std::pair<LcOpFindCondition *, int> slot(static_cast<LcOpFindCondition *>(data), 0);
    stream->BeginElement(kCategoryElement);
    stream->ChildElement(kNameElement, NameCallback, &slot);
    stream->EndElement();
}

void LcOpFindCondition::propertyCallback(LcUXMLStream *stream, const unsigned short *, void *data)
{
    std::pair<LcOpFindCondition *, int> slot(static_cast<LcOpFindCondition *>(data), 1);
    stream->BeginElement(kPropertyElement);
    stream->ChildElement(kNameElement, NameCallback, &slot);
    stream->EndElement();
}

void LcOpFindCondition::valueCallback(LcUXMLStream *stream, const unsigned short *, void *data)
{
    LcOpFindCondition *condition = static_cast<LcOpFindCondition *>(data);
    stream->BeginElement(kValueElement);
    // The value needs no adapter: LcOaData serialises itself straight into the condition's own
    // field.
    stream->ChildElement(LcOaData::elementName(), LcOaData::elementCallback, &condition->m_value);
    stream->EndElement();
}
