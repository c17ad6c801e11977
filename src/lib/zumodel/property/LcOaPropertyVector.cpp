// Property vectors: appending, checked access, comparison, sorting, the text
// listing and the settings store.
#include "property/LcOaPropertyVector.h"

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <string>

#include "name/LcOaName.h"
#include "string/LcUCLocale.h"
#include "string/LcUWideLiteral.h"
#include "string/LcUWideString.h"
#include "string/LcUWideStringBuffer.h"
#include "time/LcUTime.h"

namespace
{

// Converts unit by unit, because wchar_t may be wider than 16 bits and the text can't simply be
// cast. Null gives an empty string.
std::wstring Widen(const unsigned short *text)
{
    std::wstring out;
    for (; text != nullptr && *text != 0; ++text)
        out.push_back(static_cast<wchar_t>(*text));
    return out;
}

// Strict order of two properties by their names' user names in the
// thread's collation; no name or no user name sorts first.
bool NameBefore(const LcOaProperty *a, const LcOaProperty *b)
{
    // The same name object, or no name on both sides, is a tie. std::sort needs false here, as an
    // element must not come before itself.
    if (a->GetName() == b->GetName())
        return false;
    const unsigned short *ua = a->GetUserNameA();
    const unsigned short *ub = b->GetUserNameA();
    // If only a lacks a user name the result is true, if only b lacks one it is false, and if both
    // do it is false, which makes them equal.
    if (ua == nullptr || ub == nullptr)
        return ua == nullptr && ub != nullptr;
    return std::wcscoll(Widen(ua).c_str(), Widen(ub).c_str()) < 0;
}

} // namespace

// The typed Add methods fill a local LcOaData and end here. The property copies the value and
// takes its own reference on the name, so the local may go out of scope.
void LcOaPropertyVector::AddData(LcOaName *name, const LcOaData &value)
{
    PushBackOwn(new LcOaProperty(name, value));
}

void LcOaPropertyVector::AddFloat(LcOaName *name, double value)
{
    LcOaData data;
    data.SetFloat(value);
    AddData(name, data);
}

void LcOaPropertyVector::AddLinearFloat(LcOaName *name, double value)
{
    LcOaData data;
    data.SetLinearFloat(value);
    AddData(name, data);
}

void LcOaPropertyVector::AddAngularFloat(LcOaName *name, double value)
{
    LcOaData data;
    data.SetAngularFloat(value);
    AddData(name, data);
}

void LcOaPropertyVector::AddInt32(LcOaName *name, int value)
{
    LcOaData data;
    data.SetInt32(value);
    AddData(name, data);
}

void LcOaPropertyVector::AddBoolean(LcOaName *name, int value)
{
    LcOaData data;
    data.SetBoolean(value);
    AddData(name, data);
}

void LcOaPropertyVector::AddWideString(LcOaName *name, const unsigned short *value)
{
    LcOaData data;
    data.SetWideString(value);
    AddData(name, data);
}

void LcOaPropertyVector::AddTime(LcOaName *name, long value)
{
    LcOaData data;
    data.SetTime(value);
    AddData(name, data);
}

void LcOaPropertyVector::AddName(LcOaName *name, LcOaName *value)
{
    LcOaData data;
    data.SetName(value);
    AddData(name, data);
}

// Gives null outside the range: with three properties, both -1 and 3 do. The pointer leads into
// the property itself and is good only while that property lives. The GetSafe methods turn the
// null into 0 or null.
const LcOaData *LcOaPropertyVector::GetData(int index) const
{
    if (index < 0 || index >= Size())
        return nullptr;
    return &(*this)[index]->GetValue();
}

double LcOaPropertyVector::GetSafeLinearFloat(int index) const
{
    const LcOaData *data = GetData(index);
    return data ? data->GetSafeAnyFloat() : 0.0;
}

int LcOaPropertyVector::GetSafeInt32(int index) const
{
    const LcOaData *data = GetData(index);
    return data ? data->GetSafeInt32() : 0;
}

int LcOaPropertyVector::GetSafeBoolean(int index) const
{
    const LcOaData *data = GetData(index);
    return data ? data->GetSafeBoolean() : 0;
}

const unsigned short *LcOaPropertyVector::GetSafeWideString(int index) const
{
    const LcOaData *data = GetData(index);
    return data ? data->GetSafeWideString() : nullptr;
}

long LcOaPropertyVector::GetSafeTime(int index) const
{
    const LcOaData *data = GetData(index);
    return data ? data->GetSafeTime() : 0;
}

LcOaName *LcOaPropertyVector::GetSafeName(int index) const
{
    const LcOaData *data = GetData(index);
    return data ? data->GetSafeName() : nullptr;
}

// Compares position by position, so the same properties in another order are unequal. The size
// test comes first because the loop indexes b with a's range.
int LcOaPropertyVector::Equal(const LcOaPropertyVector &a, const LcOaPropertyVector &b)
{
    if (a.Size() != b.Size())
        return 0;
    for (int i = 0; i < a.Size(); ++i)
        if (!a[i]->Equal(*b[i]))
            return 0;
    return 1;
}

// Moves pointers, not properties, so indexes held from before no longer fit. Properties with equal
// names may end up in either order, as std::sort is not stable.
void LcOaPropertyVector::Sort()
{
    std::sort(Begin(), End(), NameBefore);
}

// Replaces the buffer's content with one line per property, such as "Width: 2.5" and a line end. A
// property without a user name still gets its line, starting with the colon.
void LcOaPropertyVector::Format(LcUWideStringBuffer *out) const
{
    out->SetString(LcUWideLiteral(u"").Get());
    for (int i = 0; i < Size(); ++i) {
        const LcOaProperty *property = (*this)[i];
        const LcOaData &value = property->GetValue();
        LcUWideStringBuffer text;
        if (value.IsFloat()) {
            char number[64];
            {
                // snprintf takes its decimal separator from the locale, so the number is formatted
                // within this object's scope, which ends right after. The %g form keeps six
                // significant digits: 1234567 becomes 1.23457e+06.
                LcUCLocale scope;
                std::snprintf(number, sizeof number, "%g", value.GetFloat());
            }
            text.SetFromMultiString(number);
        } else if (value.IsTime()) {
            char when[256];
            // If the time can't be formatted, text stays unset and the line ends after the colon
            // and space.
            if (LcUTime::GetDateTimeFormat(static_cast<time_t>(value.GetTime()), when, sizeof when, 1))
                text.SetFromUTF8String(when);
        } else {
            LcUWideStringBuffer form;
            value.Write(&form);
            // The first character of the written form is left out of the listing: a form of five
            // characters gives four. A form of one character or none leaves the text unset.
            if (form.GetLength() > 1)
                text.SetString(form.GetString() + 1);
        }
        // Runs before the line end is appended, so only carriage returns inside the value become
        // spaces.
        for (int j = 0; j < text.GetLength(); ++j)
            if (text[j] == '\r')
                text.SetAt(j, ' ');
        out->Append(property->GetUserNameNotNull());
        out->Append(LcUWideLiteral(u": "));
        if (!text.IsNull())
            out->Append(text.GetString());
        out->Append(LcUWideLiteral(u"\r\n"));
    }
}

void LcOaPropertyVector::WriteRegistry(const char *section, LcUSysRegistry::Mode mode) const
{
    // The results are ignored: a property without an internal name stores nothing and the rest are
    // still written.
    for (int i = 0; i < Size(); ++i)
        (*this)[i]->WriteRegistry(section, mode);
}

void LcOaPropertyVector::ReadRegistry(const char *section, LcUSysRegistry::Mode mode)
{
    for (int i = 0; i < Size(); ++i) {
        LcOaProperty *property = (*this)[i];
        // The current value serves as the default. It is copied because ReadRegistry changes the
        // property's value while it still holds a reference to the default.
        LcOaData current = property->GetValue();
        property->ReadRegistry(section, current, mode);
    }
}
