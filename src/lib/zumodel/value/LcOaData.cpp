// Typed values: kinds, the stream, text, settings-store and XML forms, user
// text, display and ordering.
#include "value/LcOaData.h"

#include <charconv>
#include <cinttypes>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <cwchar>
#include <string>
#include <vector>

#include "error/LcUComponent.h"
#include "error/LcUError.h"
#include "name/LcOaName.h"
#include "name/LcOaNameDict.h"
#include "object/LcOaBase.h"
#include "registry/LcUSysRegistry.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"
#include "string/LcUString.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideLiteral.h"
#include "string/LcUWideString.h"
#include "string/LcUWideStringBuffer.h"
#include "time/LcUTime.h"
#include "unit/LcOaGlobalProps.h"
#include "unit/LcOaUnit.h"
#include "xml/LcUXMLStream.h"
#include "xml/LcUXMLValueAdapter.h"

namespace
{

// Holds one tagged value: m_type says which member of m_value is live, and the setters release the
// old content before storing the new, with strings kept as private copies and names held by
// reference count. The value travels in a binary stream, in a text led by a kind digit (also used
// for the settings store) and in an XML element, and the writer and reader of each form must
// change together. XML reading is deferred: SerialiseXML hands the stream an adapter with buffers
// to fill, and Apply later converts them through the setters. Readers reset the value first, so an
// unknown kind leaves it at none.
LcUComponent s_component;

// The stream form wrote names and times as texts before this version.
constexpr int kTypedStreamVersion = LcOaBase::eVERSION_DATA_NAMES;
// The length prefix, the colon and the internal name of a name text fit in
// this many bytes; a longer internal name is cut there.
constexpr int kNameTextLimit = 1023;
// Plain numbers this close to zero are shown as "0".
constexpr double kDisplayZero = 1e-10;
// Digits of the text form of a number: 19 after the point, width 17.
constexpr int kTextFormDecimals = 19;
constexpr int kTextFormWidth = 17;

// elementName returns a pointer into this literal, so it has to live as long as the program.
constexpr LcUWideLiteral kDataElement(u"data");
constexpr LcUWideLiteral kTypeValue(u"type");
constexpr LcUWideLiteral kTrueText(u"true");
constexpr LcUWideLiteral kNoneText(u"eTYPE_NONE !!!");

// The XML type words by kind; kind 0 has none.
const char *const kTypeWords[LcOaData::eNUM_TYPES] = {nullptr, "float",  "int32", "bool", "wstring",
                                                      "time",  "linear", "angle", "name"};

// Accepts the space and the codes 9 to 13, the white space of the C locale. Other Unicode spaces,
// such as the no-break space, are not skipped.
int IsBlank(unsigned short c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// A decimal integer as "%d" reads it: leading white space, an optional sign,
// at least one digit. A number outside the int range does not parse.
int ScanInt(const unsigned short *text, int *value, const unsigned short **end = nullptr)
{
    if (text == nullptr)
        return 0;
    while (IsBlank(*text))
        ++text;
    int negative = 0;
    if (*text == '+' || *text == '-')
        negative = *text++ == '-';
    if (*text < '0' || *text > '9')
        return 0;
    // The sum is wider than int and is checked after each digit, so a long run of digits cannot
    // overflow it. The limit is INT_MAX + 1 because the sign is applied later: "-2147483648"
    // passes here and is accepted below, while "2147483648" passes here and fails the final range
    // check.
    long long v = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        v = v * 10 + (*text - '0');
        if (v > static_cast<long long>(INT_MAX) + 1)
            return 0;
    }
    if (negative)
        v = -v;
    if (v > INT_MAX || v < INT_MIN)
        return 0;
    *value = static_cast<int>(v);
    // Like the value, the end position is stored only on success. It points just past the last
    // digit, which is where ParseNameText expects its colon.
    if (end != nullptr)
        *end = text;
    return 1;
}

// Base-10 conversion of an XML text: what strtoll takes (0 when nothing),
// saturated to the 64-bit range.
std::int64_t ScanInt64(const unsigned short *text)
{
    // Digits and signs are ASCII, so copying stops at the first other character and whatever
    // follows it cannot affect the number. A null text gives an empty copy and so 0.
    std::string narrow;
    for (; text != nullptr && *text != 0 && *text < 0x80; ++text)
        narrow.push_back(static_cast<char>(*text));
    return std::strtoll(narrow.c_str(), nullptr, 10);
}

// Narrows by saturation instead of dropping high bits: 3000000000 becomes 2147483647, not a
// negative number.
int ClampInt(std::int64_t v)
{
    return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : static_cast<int>(v);
}

// A number as the user's locale writes it, from the start of the text; 1
// when one was read.
int ScanLocalizedFloat(const unsigned short *text, double *value)
{
    if (text == nullptr)
        return 0;
    // The text is copied unit by unit because wcstod needs wchar_t, whose size may differ from the
    // 16-bit units used here. The decimal sign it accepts is that of the current C locale.
    std::wstring wide;
    for (; *text != 0; ++text)
        wide.push_back(static_cast<wchar_t>(*text));
    wchar_t *end = nullptr;
    double v = std::wcstod(wide.c_str(), &end);
    // An end pointer that has not moved means no number was read, which a result of 0 alone could
    // not tell from a typed "0". Text after the number is ignored, so "2.5 m" gives 2.5.
    if (end == wide.c_str())
        return 0;
    *value = v;
    return 1;
}

// The localised text of a key, or the key itself widened.
void LocalisedText(const char *key, LcUWideStringBuffer *out)
{
    if (!LcOaName::GetOverride(key, out))
        out->SetFromMultiString(key);
}

// Returns the kind whose word matches exactly, case included, or -1 for a null or unknown word.
int TypeFromWord(const unsigned short *word)
{
    if (word == nullptr)
        return -1;
    // The loop starts at 1 because the entry of kind 0 is a null pointer and must not be read.
    for (int kind = 1; kind < LcOaData::eNUM_TYPES; ++kind) {
        const char *w = kTypeWords[kind];
        const unsigned short *t = word;
        while (*w != 0 && *t == static_cast<unsigned char>(*w)) {
            ++w;
            ++t;
        }
        // Both texts must end together. Without the two tests "int3" or "int32x" would be taken
        // for "int32".
        if (*w == 0 && *t == 0)
            return kind;
    }
    return -1;
}

// Gives 0 when either number is NaN, since both tests are then false.
int CompareNumbers(double a, double b)
{
    return a < b ? -1 : a > b ? 1 : 0;
}

// Name text: the internal name's byte length, ":", the internal name, the
// user name.
void FormatNameText(const LcOaName *name, LcUWideStringBuffer *out)
{
    // The text is set before the null test, so a null name does not leave the caller's old content
    // in out.
    out->SetString(LcUWideLiteral(u"").Get());
    if (name == nullptr)
        return;
    const char *internal = name->GetInternalName() ? name->GetInternalName() : "";
    char prefix[kNameTextLimit + 1];
    // The leading length lets either name hold a colon: internal name "a:b" with user name "Wall"
    // becomes "3:a:bWall", and the reader counts three characters instead of looking for the next
    // colon.
    std::snprintf(prefix, sizeof prefix, "%zu:%s", std::strlen(internal), internal);
    out->SetFromMultiString(prefix);
    out->Append(name->GetUserNameA() ? name->GetUserNameA() : LcUWideLiteral(u"").Get());
}

// 1 with *name set (null for an empty text) when the text is a name text.
int ParseNameText(const unsigned short *text, LcOaName **name)
{
    *name = nullptr;
    if (text == nullptr || *text == 0)
        return 1;
    int n = 0;
    const unsigned short *p = nullptr;
    // For "3:a:bWall" n becomes 3 and p stops at the first colon. A negative count is refused
    // before it is used as a length.
    if (!ScanInt(text, &n, &p) || n < 0 || *p != ':')
        return 0;
    ++p;
    std::string internal;
    for (int i = 0; i < n; ++i) {
        // The count comes from the text and may exceed what is there. Stopping at the terminator
        // keeps the loop, and the p + n that follows, inside the text.
        if (p[i] == 0 || p[i] >= 0x80)
            return 0;
        internal.push_back(static_cast<char>(p[i]));
    }
    *name = LcOaNameDict::Find(p + n, internal.c_str(), nullptr);
    return 1;
}

// The XML text of a name is "user:internal", read back by cutting at the
// first colon, so a user name holding a colon cannot be written that way.
// Such a name is written in an escaped form that holds no colon at all:
// every earlier writer put a colon into the text of a name, so no stored
// text can be taken for the escaped form, and every text with a colon reads
// as it always did. In the escaped form a backslash starts a pair: "\\" is a
// backslash, "\c" a colon and "\|" the end of the user name.
constexpr unsigned short kNameSeparator = ':';
constexpr unsigned short kNameEscape = '\\';
constexpr unsigned short kEscapedColon = 'c';
constexpr unsigned short kEscapedSeparator = '|';

// A UTF-16 text being built, closed by a 0 once complete.
using WideText = std::vector<unsigned short>;

// Appends without a closing 0, so FormatNameXML can chain two names and the separator in one
// buffer. The user name "A:B\C" becomes "A\cB\\C". A null text appends nothing.
void AppendEscapedName(const unsigned short *text, WideText *out)
{
    for (; text != nullptr && *text != 0; ++text) {
        if (*text == kNameEscape) {
            out->push_back(kNameEscape);
            out->push_back(kNameEscape);
        } else if (*text == kNameSeparator) {
            out->push_back(kNameEscape);
            out->push_back(kEscapedColon);
        } else {
            out->push_back(*text);
        }
    }
}

void FormatNameXML(const LcOaName *name, LcUWideStringBuffer *out)
{
    const unsigned short *user = name->GetUserNameA();
    LcUWideStringBuffer internal;
    internal.SetFromMultiString(name->GetInternalName() ? name->GetInternalName() : "");
    // Only a colon in the user name calls for the escaped form. An internal name may hold colons
    // in the plain form, because the reader cuts at the first colon and keeps the rest whole.
    if (user == nullptr || LcUWideString::FindLastChar(user, kNameSeparator) == nullptr) {
        static const unsigned short kEmpty[1] = {0};
        out->SetString(user ? user : kEmpty);
        out->Append(kNameSeparator);
        out->Append(internal.GetString() ? internal.GetString() : kEmpty);
        return;
    }
    // User name "A:B" with internal name "x:y" becomes "A\cB\|x\cy". The internal name is escaped
    // as well, since one colon anywhere would make the reader treat the text as the plain form.
    WideText text;
    AppendEscapedName(user, &text);
    text.push_back(kNameEscape);
    text.push_back(kEscapedSeparator);
    AppendEscapedName(internal.GetString(), &text);
    // The length is passed because the vector holds no terminator at this point.
    out->SetString(text.data(), static_cast<int>(text.size()));
}

// 1 with the user and internal names when text is in the escaped form: no
// colon, only known pairs after a backslash, and one end of the user name.
int ParseEscapedNameXML(const unsigned short *text, WideText *user, WideText *internal)
{
    user->clear();
    internal->clear();
    // Characters go to the user name until the separator pair redirects them to the internal name.
    // On failure both outputs may hold part of the text, so the caller must ignore them.
    WideText *into = user;
    for (; *text != 0; ++text) {
        if (*text == kNameSeparator)
            return 0;
        if (*text != kNameEscape) {
            into->push_back(*text);
            continue;
        }
        // Steps to the second half of the pair. If the text ends after a lone backslash, the 0
        // found here matches no pair and the function returns, so the loop never steps past the
        // terminator. A second "\|" is refused too, because into has already moved on.
        ++text;
        if (*text == kNameEscape)
            into->push_back(kNameEscape);
        else if (*text == kEscapedColon)
            into->push_back(kNameSeparator);
        else if (*text == kEscapedSeparator && into == user)
            into = internal;
        else
            return 0;
    }
    user->push_back(0);
    internal->push_back(0);
    // Without a separator pair the text is not in escaped form, so a plain "Wall" is left to the
    // caller's colon rule.
    return into == internal;
}

// The XML text of a number: the shortest C-locale text that reads back as
// the same double.
void FormatNumberXML(double value, LcUWideStringBuffer *out)
{
    // The shortest form of a double needs at most 24 characters, as in "-2.2250738585072014e-308",
    // so the buffer is large enough. One byte is held back for the terminator, which to_chars does
    // not write.
    char number[64];
    const std::to_chars_result end = std::to_chars(number, number + sizeof number - 1, value);
    *end.ptr = 0;
    out->SetFromMultiString(number);
}

// Reads the element's type word and text once the XML reader has filled
// them, and converts them into the value.
class LcOaDataXMLAdapter : public LcUXMLValueAdapter
{
public:
    // Takes no ownership of data or dict. Both must still exist when Apply runs, which is after
    // SerialiseXML has set up the element.
    LcOaDataXMLAdapter(LcOaData *data, LcOaNameDict *dict, int reading)
        : m_data(data), m_dict(dict), m_reading(reading)
    {}

    void Apply() override
    {
        // When writing, the buffers were filled from the value itself, so there is nothing to
        // bring back.
        if (!m_reading)
            return;
        // A missing or unknown word gives -1, which reaches the default branch: a warning is
        // posted and the value stays none.
        int kind = TypeFromWord(m_type.GetString());
        m_data->SetNone();
        // The empty text must outlive this statement: a literal object made
        // here would be gone before the text is read.
        static const unsigned short kEmpty[1] = {0};
        const unsigned short *text = m_text.GetString() ? m_text.GetString() : kEmpty;
        switch (kind) {
        case LcOaData::eTYPE_FLOAT:
        case LcOaData::eTYPE_LINEAR_FLOAT:
        case LcOaData::eTYPE_ANGULAR_FLOAT: {
            double v = 0.0;
            LcUWideStringBuffer::ReadCFloat(text, &v);
            if (kind == LcOaData::eTYPE_FLOAT)
                m_data->SetFloat(v);
            else if (kind == LcOaData::eTYPE_LINEAR_FLOAT)
                m_data->SetLinearFloat(v);
            else
                m_data->SetAngularFloat(v);
            break;
        }
        case LcOaData::eTYPE_INT32:
            // The text is read in 64 bits and then saturated, so a number too large for int ends
            // at the nearest limit and is not refused, unlike in the text form.
            m_data->SetInt32(ClampInt(ScanInt64(text)));
            break;
        case LcOaData::eTYPE_TIME:
            m_data->SetTime(static_cast<long>(ScanInt64(text)));
            break;
        case LcOaData::eTYPE_BOOLEAN:
            // Only the exact text "true" is true. Any other content counts as false and is not an
            // error.
            m_data->SetBoolean(LcUWideString::Equal(text, kTrueText) ? 1 : 0);
            break;
        case LcOaData::eTYPE_WIDE_STRING:
            m_data->SetWideString(text);
            break;
        case LcOaData::eTYPE_NAME:
            ApplyName(text);
            break;
        default:
            LcUError::Post(LcUError::eWARNING, &s_component, "Unrecognised data type");
            break;
        }
    }

    LcUWideStringBuffer m_type;
    LcUWideStringBuffer m_text;

private:
    // "user:internal"; without a colon the whole text is the user name,
    // unless it is the escaped form of a user name holding a colon.
    void ApplyName(const unsigned short *text)
    {
        // The kind becomes name before any lookup, so a stream without a name dictionary still
        // gives a value of kind name, holding null.
        m_data->SetName(nullptr);
        if (m_dict == nullptr)
            return;
        WideText escapedUser, escapedInternal;
        // The escaped form is tried first. This cannot misread a plain text with a colon, because
        // the parser refuses any text that contains one.
        if (ParseEscapedNameXML(text, &escapedUser, &escapedInternal)) {
            LcUStringBuffer internal;
            LcUWideString::ExtractUTF8String(escapedInternal.data(), &internal);
            m_data->SetName(
                m_dict->Find(escapedUser.data(), internal.GetString() ? internal.GetString() : ""));
            return;
        }
        int length = LcUWideString::GetLength(text);
        int colon = 0;
        // "Wall:a:b" stops at index 4, giving user name "Wall" and internal name "a:b". Without a
        // colon the index ends at length and the whole text is the user name.
        while (colon < length && text[colon] != ':')
            ++colon;
        LcUWideStringBuffer user;
        user.SetString(text, colon);
        LcUStringBuffer internal;
        if (colon < length)
            LcUWideString::ExtractUTF8String(text + colon + 1, &internal);
        m_data->SetName(m_dict->Find(user.GetString(), internal.GetString() ? internal.GetString() : ""));
    }

    LcOaData *m_data;
    // May be null, in which case names are read as null.
    LcOaNameDict *m_dict;
    int m_reading;
};

} // namespace

// ---------------------------------------------------------------------------
// Component

int LcOaData::Initialise()
{
    // The components used here are started only when this call reports that there is work to do.
    // Calls to Initialise and Terminate must therefore be paired.
    if (s_component.Initialise("LcOaData", "zumodel value/LcOaData.cpp")) {
        LcUString::Initialise();
        LcOaName::Initialise();
    }
    return 1;
}

int LcOaData::Terminate()
{
    if (s_component.Terminate()) {
        // Stopped in the reverse order of Initialise.
        LcOaName::Terminate();
        LcUString::Terminate();
    }
    return 1;
}

int LcOaData::IsInitialised()
{
    return s_component.IsInitialised();
}

// ---------------------------------------------------------------------------
// Life, kinds and setting

LcOaData::LcOaData() : m_type(eTYPE_NONE)
{
    m_value.m_time = 0;
}

LcOaData::LcOaData(const LcOaData &other) : m_type(eTYPE_NONE)
{
    // Cleared so that the value is defined even while the kind is none.
    m_value.m_time = 0;
    CopyFrom(other);
}

LcOaData &LcOaData::operator=(const LcOaData &other)
{
    // Without this test, assigning a value to itself would release its string or name before
    // copying from it.
    if (this != &other) {
        Release();
        CopyFrom(other);
    }
    return *this;
}

LcOaData::~LcOaData()
{
    Release();
}

// Gives up what the value owns: a string is freed, a name loses one reference. The kind is then
// reset, so a second call, for example from the destructor, does nothing.
void LcOaData::Release()
{
    if (m_type == eTYPE_WIDE_STRING && m_value.m_string != nullptr)
        LcUWideString::Dealloc(m_value.m_string);
    else if (m_type == eTYPE_NAME && m_value.m_name != nullptr)
        m_value.m_name->Unref();
    m_type = eTYPE_NONE;
    m_value.m_time = 0;
}

// Overwrites m_type and m_value without releasing them, so it may be called only on a value that
// owns nothing. Both callers see to that.
void LcOaData::CopyFrom(const LcOaData &other)
{
    m_type = other.m_type;
    // For strings and names this copies the bare pointer, which both values share until the lines
    // below give this one its own copy or reference.
    m_value = other.m_value;
    if (m_type == eTYPE_WIDE_STRING && m_value.m_string != nullptr)
        m_value.m_string = LcUWideString::AllocAndCopy(other.m_value.m_string);
    else if (m_type == eTYPE_NAME && m_value.m_name != nullptr)
        m_value.m_name->Ref();
}

void LcOaData::SetNone()
{
    Release();
}

void LcOaData::SetFloat(double value)
{
    Release();
    m_type = eTYPE_FLOAT;
    m_value.m_float = value;
}

// The unit is not stored with the number. PrettyPrint takes it to be in the linear unit of the
// preferences it is given and converts nothing.
void LcOaData::SetLinearFloat(double value)
{
    Release();
    m_type = eTYPE_LINEAR_FLOAT;
    m_value.m_float = value;
}

void LcOaData::SetAngularFloat(double value)
{
    Release();
    m_type = eTYPE_ANGULAR_FLOAT;
    m_value.m_float = value;
}

void LcOaData::SetInt32(int value)
{
    Release();
    m_type = eTYPE_INT32;
    m_value.m_int32 = value;
}

// The number is kept as given and not reduced to 0 or 1. Collate does that reduction when it
// orders values.
void LcOaData::SetBoolean(int value)
{
    Release();
    m_type = eTYPE_BOOLEAN;
    m_value.m_int32 = value;
}

void LcOaData::SetTime(long value)
{
    Release();
    m_type = eTYPE_TIME;
    m_value.m_time = value;
}

void LcOaData::SetWideString(const unsigned short *value)
{
    // Setting the string already held changes nothing, so the copy is spared.
    if (m_type == eTYPE_WIDE_STRING && value == m_value.m_string)
        return;
    // The copy is made before the release because value may point into the string held now, for
    // example at its tail. Releasing first would leave nothing to copy.
    unsigned short *copy = value != nullptr ? LcUWideString::AllocAndCopy(value) : nullptr;
    Release();
    m_type = eTYPE_WIDE_STRING;
    m_value.m_string = copy;
}

void LcOaData::SetName(LcOaName *name)
{
    if (m_type == eTYPE_NAME && name == m_value.m_name)
        return;
    // The value takes its own reference and the caller keeps its own. It is taken before the old
    // name is released, so the new name stays alive even if the old one was what kept it.
    if (name != nullptr)
        name->Ref();
    Release();
    m_type = eTYPE_NAME;
    m_value.m_name = name;
}

// ---------------------------------------------------------------------------
// Date texts

void LcOaData::FormatDateText(long time, LcUWideStringBuffer *out)
{
    time_t t = static_cast<time_t>(time);
    struct tm tm;
    // Fails when the year does not fit the int field, which gives an empty text.
    if (gmtime_r(&t, &tm) == nullptr) {
        out->SetString(LcUWideLiteral(u"").Get());
        return;
    }
    char text[96];
    // The month is written as struct tm counts it, from 0, so time 0 gives "1970/00/01 00:00:00
    // GMT". ParseDateText puts the number back unchanged, and stored texts depend on the two
    // agreeing.
    std::snprintf(text, sizeof text, "%d/%02d/%02d %02d:%02d:%02d GMT", tm.tm_year + 1900, tm.tm_mon,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
    out->SetFromMultiString(text);
}

int LcOaData::ParseDateText(const unsigned short *text, long *time)
{
    if (text == nullptr)
        return 0;
    // The fields as "%d/%02d/%02d %02d:%02d:%02d" scans them: the year of any
    // width, the others of at most two digits, white space before each.
    static const char kSeparators[] = {'/', '/', ' ', ':', ':'};
    long long fields[6];
    const unsigned short *p = text;
    // Each pass consumes the separator before a field and then the field. The caller's time is
    // written only once all six have been read.
    for (int i = 0; i < 6; ++i) {
        if (i > 0) {
            char sep = kSeparators[i - 1];
            // The space stands for any run of white space, even none, while the other separators
            // must follow the previous digits directly. A text that ends early fails on its 0
            // before p can be used again.
            if (sep == ' ') {
                while (IsBlank(*p))
                    ++p;
            } else if (*p++ != static_cast<unsigned short>(sep)) {
                return 0;
            }
        }
        while (IsBlank(*p))
            ++p;
        int negative = 0;
        if (*p == '+' || *p == '-')
            negative = *p++ == '-';
        // Ten digits hold any int year and keep the sum far from overflow. The other fields stop
        // after two digits, so in "2024/001/05" the month is 00 and the leftover 1 fails as a
        // separator.
        int width = i == 0 ? 10 : 2;
        int digits = 0;
        long long v = 0;
        for (; digits < width && *p >= '0' && *p <= '9'; ++digits, ++p)
            v = v * 10 + (*p - '0');
        // A year with more than ten digits is refused instead of being cut. After the seconds the
        // rest of the text is not looked at, which is how the trailing " GMT" passes.
        if (digits == 0 || (i == 0 && *p >= '0' && *p <= '9'))
            return 0;
        fields[i] = negative ? -v : v;
    }
    // The lower limit keeps the subtraction of 1900 below within the int range.
    if (fields[0] < INT_MIN + 1900LL || fields[0] > INT_MAX)
        return 0;
    // The remaining members stay zero. The fields are not range-checked: timegm carries any excess
    // over, so month 12 of 2023 becomes month 0 of 2024.
    struct tm tm = {};
    tm.tm_year = static_cast<int>(fields[0] - 1900);
    tm.tm_mon = static_cast<int>(fields[1]);
    tm.tm_mday = static_cast<int>(fields[2]);
    tm.tm_hour = static_cast<int>(fields[3]);
    tm.tm_min = static_cast<int>(fields[4]);
    tm.tm_sec = static_cast<int>(fields[5]);
    *time = static_cast<long>(timegm(&tm));
    return 1;
}

// ---------------------------------------------------------------------------
// Stream form

void LcOaData::Write(LcUWriteStream *stream) const
{
    int version = stream->GetFormatVersion();
    // Older formats get only the user name, under the kind of a wide string. Such a value comes
    // back as a string and its internal name is lost.
    if (version < kTypedStreamVersion && m_type == eTYPE_NAME) {
        stream->WriteInt32(eTYPE_WIDE_STRING);
        stream->WriteWideString(m_value.m_name != nullptr ? m_value.m_name->GetUserNameA() : nullptr);
        return;
    }
    // The kind goes first because Read chooses how to read the rest from it. A value of none is
    // the kind alone.
    stream->WriteInt32(m_type);
    switch (m_type) {
    case eTYPE_FLOAT:
    case eTYPE_LINEAR_FLOAT:
    case eTYPE_ANGULAR_FLOAT:
        stream->WriteFloat(m_value.m_float);
        break;
    case eTYPE_INT32:
        stream->WriteInt32(m_value.m_int32);
        break;
    case eTYPE_BOOLEAN:
        stream->WriteBoolean(m_value.m_int32);
        break;
    case eTYPE_WIDE_STRING:
        stream->WriteWideString(m_value.m_string);
        break;
    case eTYPE_TIME:
        // Here the kind stays time and only the content changes, so Read has to look at the
        // version as well as the kind.
        if (version < kTypedStreamVersion) {
            LcUWideStringBuffer text;
            FormatDateText(m_value.m_time, &text);
            stream->WriteWideString(text.GetString());
        } else {
            stream->WriteTime(m_value.m_time);
        }
        break;
    case eTYPE_NAME:
        LcOaName::Write(stream, m_value.m_name);
        break;
    default:
        break;
    }
}

void LcOaData::Read(LcUReadStream *stream)
{
    SetNone();
    int version = stream->GetCurrentReadVersion();
    // Read as unsigned, a negative number becomes a very large one, so a single comparison below
    // refuses both ends of the range.
    unsigned kind = static_cast<unsigned>(stream->ReadInt32());
    // After a failed read the number means nothing, so the value stays none and the stream's own
    // error is left as it is.
    if (stream->IsError())
        return;
    if (kind >= eNUM_TYPES) {
        stream->SetError(LcUStream::ePARSE_ERROR);
        return;
    }
    switch (kind) {
    case eTYPE_FLOAT:
        SetFloat(stream->ReadFloat());
        break;
    case eTYPE_LINEAR_FLOAT:
        SetLinearFloat(stream->ReadFloat());
        break;
    case eTYPE_ANGULAR_FLOAT:
        SetAngularFloat(stream->ReadFloat());
        break;
    case eTYPE_INT32:
        SetInt32(stream->ReadInt32());
        break;
    case eTYPE_BOOLEAN:
        SetBoolean(stream->ReadBoolean());
        break;
    case eTYPE_WIDE_STRING: {
        LcUWideStringBuffer text;
        stream->ReadWideString(&text);
        SetWideString(text.GetString());
        break;
    }
    case eTYPE_TIME:
        if (version < kTypedStreamVersion) {
            LcUWideStringBuffer text;
            long time = 0;
            // A date text that does not parse leaves the value at none but sets no stream error.
            if (stream->ReadWideString(&text) && ParseDateText(text.GetString(), &time))
                SetTime(time);
        } else {
            SetTime(stream->ReadTime());
        }
        break;
    case eTYPE_NAME:
        SetName(LcOaName::Read(stream));
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------
// Text form and settings store

void LcOaData::Write(LcUWideStringBuffer *out) const
{
    // The kind is one character, which works only while there are at most ten kinds. Read tests
    // for the same digits, and they are kept in the settings store, so the kinds cannot be
    // renumbered.
    unsigned short kind[2] = {static_cast<unsigned short>('0' + m_type), 0};
    out->SetString(kind);
    LcUWideStringBuffer value;
    switch (m_type) {
    case eTYPE_FLOAT:
    case eTYPE_LINEAR_FLOAT:
    case eTYPE_ANGULAR_FLOAT:
        value.FormatCFloat(m_value.m_float, kTextFormDecimals, kTextFormWidth);
        break;
    case eTYPE_INT32:
        // Padding to eleven characters makes 42 into "2", nine spaces and "42". ScanInt skips the
        // spaces on the way back.
        value.Format(LcUWideLiteral(u"%11d"), m_value.m_int32);
        break;
    case eTYPE_BOOLEAN:
        value.Format(LcUWideLiteral(u"%2d"), m_value.m_int32);
        break;
    case eTYPE_WIDE_STRING:
        value.SetString(m_value.m_string);
        break;
    case eTYPE_TIME:
        FormatDateText(m_value.m_time, &value);
        break;
    case eTYPE_NAME:
        FormatNameText(m_value.m_name, &value);
        break;
    default:
        break;
    }
    // A value without content, such as none or a null string, is stored as its kind digit alone.
    if (!value.IsNull())
        out->Append(value.GetString());
}

void LcOaData::Read(const unsigned short *text)
{
    SetNone();
    // After this test text[0] is a real character, so rest points at worst to the terminator.
    if (text == nullptr || *text == 0)
        return;
    const unsigned short *rest = text + 1;
    switch (text[0]) {
    case '1':
    case '6':
    case '7': {
        double v = 0.0;
        // Uses the C-locale number format that Write produced, so stored settings do not depend on
        // the user's locale. A number that does not parse leaves the value at none.
        if (!LcUWideStringBuffer::ReadCFloat(rest, &v))
            return;
        if (text[0] == '1')
            SetFloat(v);
        else if (text[0] == '6')
            SetLinearFloat(v);
        else
            SetAngularFloat(v);
        break;
    }
    case '2':
    case '3': {
        int v = 0;
        if (!ScanInt(rest, &v))
            return;
        if (text[0] == '2')
            SetInt32(v);
        else
            SetBoolean(v);
        break;
    }
    case '4':
        SetWideString(rest);
        break;
    case '5': {
        long time = 0;
        if (ParseDateText(rest, &time))
            SetTime(time);
        break;
    }
    case '8': {
        LcOaName *name = nullptr;
        if (ParseNameText(rest, &name))
            SetName(name);
        break;
    }
    default:
        break;
    }
}

int LcOaData::WriteRegistry(const char *section, const char *valueName, LcUSysRegistry::Mode mode) const
{
    LcUWideStringBuffer text;
    Write(&text);
    // The settings store takes multibyte text, so the wide text is converted here and back again
    // in ReadRegistry.
    LcUStringBuffer multi;
    LcUWideString::ExtractMultiString(text.GetString(), &multi);
    return LcUSysRegistry::SetString(section, valueName, multi.GetString() ? multi.GetString() : "", mode);
}

void LcOaData::ReadRegistry(const char *section, const char *valueName, const LcOaData &defaultValue,
                            LcUSysRegistry::Mode mode)
{
    LcUStringBuffer multi;
    LcUSysRegistry::GetString(section, valueName, "", &multi, mode);
    // A stored value has at least its kind digit, so an empty result cannot be one and the default
    // applies. A stored none is "0" and reads back as none, and so does an entry that is present
    // but does not parse.
    if (multi.IsNull() || multi.IsEmpty()) {
        *this = defaultValue;
        return;
    }
    LcUWideStringBuffer text;
    text.SetFromMultiString(multi.GetString());
    Read(text.GetString());
}

void LcOaData::ReadRegistry(const char *section, const char *valueName, LcUSysRegistry::Mode mode)
{
    ReadRegistry(section, valueName, LcOaData(), mode);
}

// ---------------------------------------------------------------------------
// XML form

const unsigned short *LcOaData::elementName()
{
    return kDataElement;
}

// value must point to an LcOaData; the cast does not check it.
void LcOaData::elementCallback(LcUXMLStream *stream, const unsigned short *, void *value)
{
    static_cast<LcOaData *>(value)->SerialiseXML(stream);
}

// One path serves both directions. When writing, the buffers are filled before they are passed to
// the stream; when reading, they are passed empty and the value is not changed until Apply runs.
void LcOaData::SerialiseXML(LcUXMLStream *stream)
{
    int writing = stream->IsWriting();
    // Allocated on the heap because the stream fills its buffers and uses it after this method has
    // returned, so a local object would be gone too early.
    LcOaDataXMLAdapter *adapter =
        new LcOaDataXMLAdapter(this, LcOaNameDict::GetFromXMLStream(stream), !writing);
    // Stays 1 when reading, so the type word is asked for whatever the value held before. When
    // writing, a value of none gets a warning and an element without a type.
    int has_word = 1;
    if (writing) {
        has_word = m_type > eTYPE_NONE && m_type < eNUM_TYPES;
        if (!has_word)
            LcUError::Post(LcUError::eWARNING, &s_component, "Unrecognised data type: %d",
                           static_cast<int>(m_type));
        else
            adapter->m_type.SetFromMultiString(kTypeWords[m_type]);
        LcUWideStringBuffer &text = adapter->m_text;
        switch (m_type) {
        case eTYPE_FLOAT:
        case eTYPE_LINEAR_FLOAT:
        case eTYPE_ANGULAR_FLOAT:
            FormatNumberXML(m_value.m_float, &text);
            break;
        case eTYPE_INT32:
            text.Format(LcUWideLiteral(u"%d"), m_value.m_int32);
            break;
        case eTYPE_TIME: {
            char number[32];
            // The fixed 64-bit type keeps the format right where long is narrower.
            std::snprintf(number, sizeof number, "%" PRId64, static_cast<std::int64_t>(m_value.m_time));
            text.SetFromMultiString(number);
            break;
        }
        case eTYPE_BOOLEAN:
            text.SetString(m_value.m_int32 ? kTrueText.Get() : LcUWideLiteral(u"").Get());
            break;
        case eTYPE_WIDE_STRING:
            text.SetString(m_value.m_string);
            break;
        case eTYPE_NAME:
            // FormatNameXML uses the name without a null test, so the test has to be here.
            if (m_value.m_name != nullptr)
                FormatNameXML(m_value.m_name, &text);
            break;
        default:
            break;
        }
    }
    stream->AddValueAdapter(adapter);
    stream->BeginValueElement(kDataElement);
    if (has_word)
        stream->ValueWideStringBuffer(kTypeValue, &adapter->m_type);
    stream->ContentWideStringBuffer(&adapter->m_text);
    stream->EndElement();
}

// ---------------------------------------------------------------------------
// User text and display

int LcOaData::FromString(const unsigned short *text, Type type)
{
    // Resets before parsing, so when 0 is returned the earlier value is gone and the kind is none.
    SetNone();
    switch (type) {
    case eTYPE_NONE:
        return 1;
    case eTYPE_INT32: {
        int v = 0;
        if (!ScanInt(text, &v))
            return 0;
        SetInt32(v);
        return 1;
    }
    case eTYPE_BOOLEAN: {
        int v = 0;
        // A number is tried first and kept as typed. Otherwise the text is compared with the
        // localised word for true, and anything else, including null, is false, so this kind never
        // fails.
        if (ScanInt(text, &v)) {
            SetBoolean(v);
        } else {
            LcUWideStringBuffer yes;
            LocalisedText("LcOaDataBooleanTrue", &yes);
            SetBoolean(text != nullptr && LcUWideString::Stricmp(text, yes.GetString()) == 0 ? 1 : 0);
        }
        return 1;
    }
    case eTYPE_WIDE_STRING:
        SetWideString(text);
        return 1;
    case eTYPE_TIME: {
        long time = 0;
        if (!ParseDateText(text, &time))
            return 0;
        SetTime(time);
        return 1;
    }
    case eTYPE_FLOAT:
    case eTYPE_LINEAR_FLOAT:
    case eTYPE_ANGULAR_FLOAT: {
        double v = 0.0;
        // Typed numbers follow the locale, unlike the stored forms. For lengths and angles a unit
        // word is ignored, not converted: "3ft" gives 3.
        if (!ScanLocalizedFloat(text, &v))
            return 0;
        if (type == eTYPE_FLOAT)
            SetFloat(v);
        else if (type == eTYPE_LINEAR_FLOAT)
            SetLinearFloat(v);
        else
            SetAngularFloat(v);
        return 1;
    }
    default:
        return 0;
    }
}

int LcOaData::PrettyPrint(LcUWideStringBuffer *out, const LcOaGlobalProps &props, int flag) const
{
    const LcOaUnitProps &units = props.m_unit_props;
    switch (m_type) {
    case eTYPE_NONE:
        out->SetString(kNoneText);
        break;
    case eTYPE_FLOAT:
        // Hides rounding residue: 4e-11 shows as "0" whatever the number of decimal places, and so
        // never as a negative zero. Lengths and angles do not pass through this test.
        if (std::fabs(m_value.m_float) <= kDisplayZero)
            out->SetString(LcUWideLiteral(u"0").Get());
        else
            out->FormatLocalizedFloat(m_value.m_float, units.m_decimal_places, 1);
        break;
    case eTYPE_INT32:
        out->Format(LcUWideLiteral(u"%d"), m_value.m_int32);
        break;
    case eTYPE_BOOLEAN:
        LocalisedText(m_value.m_int32 ? "LcOaDataBooleanTrue" : "LcOaDataBooleanFalse", out);
        break;
    case eTYPE_WIDE_STRING:
        out->SetString(m_value.m_string != nullptr ? m_value.m_string : LcUWideLiteral(u"").Get());
        // The pair is replaced before the single line feed. In the other order "\r\n" would leave
        // a stray carriage return in front of the space.
        out->Replace(LcUWideLiteral(u"\r\n"), LcUWideLiteral(u" "), 1);
        out->Replace(LcUWideLiteral(u"\n"), LcUWideLiteral(u" "), 1);
        break;
    case eTYPE_TIME: {
        char text[256];
        if (LcUTime::GetDateTimeFormat(static_cast<time_t>(m_value.m_time), text, sizeof text, 1))
            out->SetFromUTF8String(text);
        else
            out->SetString(LcUWideLiteral(u"").Get());
        break;
    }
    case eTYPE_LINEAR_FLOAT:
        // LcOaUnit::PrettyPrint leaves out unchanged for a format it does not know, so old content
        // has to be cleared first.
        out->SetString(LcUWideLiteral(u"").Get());
        // flag decides whether the unit's abbreviation is appended. It affects only lengths and
        // angles.
        LcOaUnit::PrettyPrint(m_value.m_float, units.m_linear_unit, units, out, flag);
        break;
    case eTYPE_ANGULAR_FLOAT:
        out->SetString(LcUWideLiteral(u"").Get());
        LcOaUnit::PrettyPrint(m_value.m_float, units.m_angular_unit, units, out, flag);
        break;
    case eTYPE_NAME:
        out->SetString(m_value.m_name != nullptr && m_value.m_name->GetUserNameA() != nullptr
                           ? m_value.m_name->GetUserNameA()
                           : LcUWideLiteral(u"").Get());
        break;
    default:
        break;
    }
    return 1;
}

// ---------------------------------------------------------------------------
// Comparison

bool LcOaData::operator==(const LcOaData &other) const
{
    // Values of different kinds are never equal, even when their numbers agree, as with integer 1
    // and float 1.0.
    if (m_type != other.m_type)
        return false;
    switch (m_type) {
    case eTYPE_NONE:
        return true;
    case eTYPE_INT32:
    case eTYPE_BOOLEAN:
        return m_value.m_int32 == other.m_value.m_int32;
    case eTYPE_TIME:
        return m_value.m_time == other.m_value.m_time;
    case eTYPE_WIDE_STRING:
        return LcUWideString::Equal(m_value.m_string, other.m_value.m_string) != 0;
    case eTYPE_NAME:
        // The pointer test covers a shared name and two nulls. Distinct objects are compared by
        // content, but only once both are known to exist.
        return m_value.m_name == other.m_value.m_name ||
               (m_value.m_name != nullptr && other.m_value.m_name != nullptr &&
                *m_value.m_name == *other.m_value.m_name);
    default:
        // Float kinds; a NaN on either side counts as equal.
        return !(m_value.m_float < other.m_value.m_float) && !(m_value.m_float > other.m_value.m_float);
    }
}

// The three float kinds count as one storage type because each keeps its number in m_float.
int LcOaData::StorageTypeEquals(const LcOaData &other) const
{
    return m_type == other.m_type || (IsAnyFloat() && other.IsAnyFloat());
}

int LcOaData::StorageValueEquals(const LcOaData &other) const
{
    if (*this == other)
        return 1;
    // Reached by float values that == finds different, so a length of 2.5 and an angle of 2.5
    // match here. The comparison is exact, without tolerance.
    return IsAnyFloat() && other.IsAnyFloat() && m_value.m_float == other.m_value.m_float;
}

// Returns a negative number, zero or a positive number, as a sort callback needs. A zero does not
// imply ==: booleans 1 and 5 collate as equal but differ there.
int LcOaData::Collate(const LcOaData &other) const
{
    if (m_type == other.m_type) {
        switch (m_type) {
        case eTYPE_NONE:
            return 0;
        case eTYPE_INT32:
            return m_value.m_int32 < other.m_value.m_int32   ? -1
                   : m_value.m_int32 > other.m_value.m_int32 ? 1
                                                             : 0;
        case eTYPE_BOOLEAN:
            // Any non-zero number is true; false comes first.
            return (m_value.m_int32 != 0) - (other.m_value.m_int32 != 0);
        case eTYPE_TIME:
            return m_value.m_time < other.m_value.m_time ? -1 : m_value.m_time > other.m_value.m_time ? 1 : 0;
        case eTYPE_WIDE_STRING:
            // A null string is replaced before the call, so Stricmp is not handed a null pointer.
            return LcUWideString::Stricmp(m_value.m_string ? m_value.m_string : LcUWideLiteral(u"").Get(),
                                          other.m_value.m_string ? other.m_value.m_string
                                                                 : LcUWideLiteral(u"").Get());
        case eTYPE_NAME: {
            // Names are ordered by what the user sees. Two names that differ only in their
            // internal name give 0.
            const unsigned short *a = m_value.m_name ? m_value.m_name->GetUserNameA() : nullptr;
            const unsigned short *b = other.m_value.m_name ? other.m_value.m_name->GetUserNameA() : nullptr;
            return LcUWideString::Stricmp(a ? a : LcUWideLiteral(u"").Get(),
                                          b ? b : LcUWideLiteral(u"").Get());
        }
        default:
            return CompareNumbers(m_value.m_float, other.m_value.m_float);
        }
    }
    if (m_type == eTYPE_LINEAR_FLOAT || m_type == eTYPE_ANGULAR_FLOAT)
        return 0;
    // Different kinds are ordered by their displayed text under the default preferences, without
    // units. Integer 10 therefore comes before the string "9", because '1' sorts before '9'.
    LcUWideStringBuffer a, b;
    PrettyPrint(&a, LcOaGlobalProps::GetDefault(), 0);
    other.PrettyPrint(&b, LcOaGlobalProps::GetDefault(), 0);
    return LcUWideString::Stricmp(a.GetString() ? a.GetString() : LcUWideLiteral(u"").Get(),
                                  b.GetString() ? b.GetString() : LcUWideLiteral(u"").Get());
}
