// VariantChangeType against Python's answers over a table of cases, and
// the lifetimes of BSTRs and SAFEARRAYs (run under ASan).
#include <gtest/gtest.h>

#include <charconv>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "TkTestCommaLocale.h"
#include "dispatch/LcAuDispatch.h"
#include "variant/LcAuBstr.h"
#include "variant/LcAuSafeArray.h"
#include "variant/LcAuVariant.h"

namespace
{
std::string Unescape(const std::string &s)
{
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 3 < s.size() + 0 && s[i + 1] == 'x') {
            out.push_back(char(std::stoi(s.substr(i + 2, 2), nullptr, 16)));
            i += 3;
        } else {
            out.push_back(s[i]);
        }
    }
    return out;
}

VARTYPE TypeOf(const std::string &name)
{
    static const std::map<std::string, VARTYPE> types = {{"I2", VT_I2}, {"I4", VT_I4},     {"UI1", VT_UI1},
                                                         {"R8", VT_R8}, {"BOOL", VT_BOOL}, {"BSTR", VT_BSTR}};
    return types.at(name);
}

HRESULT ResultOf(const std::string &name)
{
    if (name == "DISP_E_TYPEMISMATCH")
        return DISP_E_TYPEMISMATCH;
    if (name == "DISP_E_OVERFLOW")
        return DISP_E_OVERFLOW;
    ADD_FAILURE() << "unknown result " << name;
    return S_OK;
}

LcAuVariant Make(VARTYPE vt, const std::string &text)
{
    LcAuVariant v;
    switch (vt) {
    case VT_I4:
        v = LcAuVariant::I4(std::stoi(text));
        break;
    case VT_R8: {
        double x = 0;
        std::from_chars(text.data(), text.data() + text.size(), x);
        v = LcAuVariant::R8(x);
        break;
    }
    case VT_BOOL:
        v = LcAuVariant::Bool(text == "-1");
        break;
    case VT_BSTR:
        v = LcAuVariant::Str(text.c_str());
        break;
    }
    return v;
}

std::string TextOf(const VARIANT &v)
{
    switch (v.vt) {
    case VT_I2:
        return std::to_string(v.iVal);
    case VT_I4:
        return std::to_string(v.lVal);
    case VT_UI1:
        return std::to_string(v.bVal);
    case VT_BOOL:
        return std::to_string(v.boolVal);
    case VT_BSTR:
        return LcAuNarrowBstr(v.bstrVal);
    default:
        return "?";
    }
}
} // namespace

TEST(VariantChangeType, AgreesWithPythonOverTheCaseTable)
{
    std::ifstream in(TK_TEST_DATA_DIR "/change-type-cases.tsv");
    ASSERT_TRUE(in.good());
    std::string line;
    int cases = 0;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::vector<std::string> f;
        std::stringstream ss(line);
        std::string field;
        while (std::getline(ss, field, '\t'))
            f.push_back(field);
        if (f.size() == 4)
            f.push_back("");
        ASSERT_GE(f.size(), 4u) << line;
        VARTYPE from = TypeOf(f[0]), to = TypeOf(f[2]);
        LcAuVariant src = Make(from, Unescape(f[1]));
        LcAuVariant dst;
        HRESULT hr = VariantChangeType(&dst, &src, 0, to);
        ++cases;
        if (f[3] != "ok") {
            EXPECT_EQ(hr, ResultOf(f[3])) << line;
            EXPECT_EQ(dst.vt, VT_EMPTY) << line;
            continue;
        }
        ASSERT_EQ(hr, S_OK) << line;
        ASSERT_EQ(dst.vt, to) << line;
        if (to == VT_R8) {
            double x = 0;
            std::from_chars(f[4].data(), f[4].data() + f[4].size(), x);
            EXPECT_EQ(dst.dblVal, x) << line;
        } else {
            EXPECT_EQ(TextOf(dst), Unescape(f[4])) << line;
        }
    }
    EXPECT_GT(cases, 200);
}

TEST(VariantChangeType, KeepsTheCConventionsUnderADecimalCommaLocale)
{
    TkTestCommaLocale comma;
    ASSERT_TRUE(comma.IsActive());
    LcAuVariant text = LcAuVariant::Str("2.5"), out;
    ASSERT_EQ(VariantChangeType(&out, &text, 0, VT_R8), S_OK);
    EXPECT_EQ(out.dblVal, 2.5);
    LcAuVariant comma25 = LcAuVariant::Str("2,5");
    EXPECT_EQ(VariantChangeType(&out, &comma25, 0, VT_R8), DISP_E_TYPEMISMATCH);
    LcAuVariant x = LcAuVariant::R8(1234.5), back;
    ASSERT_EQ(VariantChangeType(&back, &x, 0, VT_BSTR), S_OK);
    EXPECT_EQ(LcAuNarrowBstr(back.bstrVal), "1234.5");
}

TEST(VariantChangeType, RefusesByReferenceAndConvertsInPlace)
{
    std::int32_t x = 7;
    VARIANT ref;
    VariantInit(&ref);
    ref.vt = VT_BYREF | VT_I4;
    ref.plVal = &x;
    LcAuVariant dst;
    EXPECT_EQ(VariantChangeType(&dst, &ref, 0, VT_BSTR), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(dst.vt, VT_EMPTY);

    // In place: the text is freed once its number is read.
    LcAuVariant v = LcAuVariant::Str("2");
    ASSERT_EQ(VariantChangeType(&v, &v, 0, VT_I4), S_OK);
    EXPECT_EQ(v.vt, VT_I4);
    EXPECT_EQ(v.lVal, 2);
    // A failed in-place conversion leaves the value as it was.
    LcAuVariant w = LcAuVariant::Str("two");
    EXPECT_EQ(VariantChangeType(&w, &w, 0, VT_I4), DISP_E_TYPEMISMATCH);
    ASSERT_EQ(w.vt, VT_BSTR);
    EXPECT_EQ(LcAuNarrowBstr(w.bstrVal), "two");
}

TEST(VariantChangeType, BooleanTextAndNullFollowTheirFlags)
{
    LcAuVariant t = LcAuVariant::Bool(true), out;
    ASSERT_EQ(VariantChangeType(&out, &t, VARIANT_ALPHABOOL, VT_BSTR), S_OK);
    EXPECT_EQ(LcAuNarrowBstr(out.bstrVal), "True");
    LcAuVariant n;
    n.vt = VT_NULL;
    EXPECT_EQ(VariantChangeType(&out, &n, 0, VT_I4), DISP_E_TYPEMISMATCH);
    LcAuVariant big = LcAuVariant::R8(1e300);
    EXPECT_EQ(VariantChangeType(&out, &big, 0, VT_R4), DISP_E_OVERFLOW);
}

TEST(Bstr, KeepsItsLengthAndEmbeddedZerosAndRoundTripsUtf8)
{
    const OLECHAR units[] = {'a', 0, 'b'};
    BSTR b = SysAllocStringLen(units, 3);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(SysStringLen(b), 3u);
    EXPECT_EQ(SysStringByteLen(b), 6u);
    EXPECT_EQ(b[3], 0);
    SysFreeString(b);
    EXPECT_EQ(SysStringLen(nullptr), 0u);
    SysFreeString(nullptr);

    BSTR u = nullptr;
    const std::string text = "\xC3\xA9\xF0\x9F\x98\x80x"; // é, an emoji (a surrogate pair), x
    ASSERT_TRUE(LcAuUtf8ToBstr(text.data(), text.size(), &u));
    EXPECT_EQ(SysStringLen(u), 4u);
    std::string back;
    EXPECT_TRUE(LcAuBstrToUtf8(u, &back));
    EXPECT_EQ(back, text);
    SysFreeString(u);

    // Ill-formed UTF-8: truncated sequence, overlong form, a surrogate.
    for (const char *bad : {"\xC3", "\xC0\xAF", "\xED\xA0\x80"}) {
        BSTR x = reinterpret_cast<BSTR>(1);
        EXPECT_FALSE(LcAuUtf8ToBstr(bad, std::strlen(bad), &x)) << bad;
        EXPECT_EQ(x, nullptr);
    }
    const OLECHAR lone[] = {0xD800, 'a'};
    BSTR l = SysAllocStringLen(lone, 2);
    EXPECT_FALSE(LcAuBstrToUtf8(l, &back));
    SysFreeString(l);
}

TEST(SafeArray, OwnsItsElementsAndCannotBeDestroyedWhileLocked)
{
    SAFEARRAY *a = SafeArrayCreateVector(VT_BSTR, 1, 3);
    ASSERT_NE(a, nullptr);
    std::int32_t lo = 0, hi = 0;
    EXPECT_EQ(SafeArrayGetLBound(a, 1, &lo), S_OK);
    EXPECT_EQ(SafeArrayGetUBound(a, 1, &hi), S_OK);
    EXPECT_EQ(lo, 1);
    EXPECT_EQ(hi, 3);
    EXPECT_EQ(SafeArrayGetLBound(a, 2, &lo), DISP_E_BADINDEX);
    BSTR s = LcAuBstrFromAscii("one");
    std::int32_t i = 1;
    EXPECT_EQ(SafeArrayPutElement(a, &i, s), S_OK);
    // Replacing an element frees the old copy; the caller keeps its own.
    EXPECT_EQ(SafeArrayPutElement(a, &i, s), S_OK);
    SysFreeString(s);
    i = 4;
    EXPECT_EQ(SafeArrayPutElement(a, &i, s), DISP_E_BADINDEX);
    i = 1;
    BSTR got = nullptr;
    EXPECT_EQ(SafeArrayGetElement(a, &i, &got), S_OK);
    EXPECT_EQ(LcAuNarrowBstr(got), "one");
    SysFreeString(got);

    void *data = nullptr;
    ASSERT_EQ(SafeArrayAccessData(a, &data), S_OK);
    EXPECT_EQ(SafeArrayDestroy(a), DISP_E_ARRAYISLOCKED);
    EXPECT_EQ(SafeArrayUnaccessData(a), S_OK);
    EXPECT_EQ(SafeArrayUnaccessData(a), E_UNEXPECTED);

    // An array inside a VARIANT is copied deep and freed with it.
    LcAuVariant v;
    v.vt = VT_ARRAY | VT_BSTR;
    v.parray = a;
    LcAuVariant copy(v);
    ASSERT_NE(copy.parray, a);
    got = nullptr;
    EXPECT_EQ(SafeArrayGetElement(copy.parray, &i, &got), S_OK);
    EXPECT_EQ(LcAuNarrowBstr(got), "one");
    SysFreeString(got);

    // Sizes that do not fit, unknown element types and too many dimensions.
    EXPECT_EQ(SafeArrayCreateVector(VT_R8, 0, 0x7FFFFFFF), nullptr);
    EXPECT_EQ(SafeArrayCreateVector(VT_NULL, 0, 1), nullptr);
    SAFEARRAYBOUND b[9] = {};
    EXPECT_EQ(SafeArrayCreate(VT_I4, 9, b), nullptr);
}

TEST(SafeArray, VariantElementsAndTwoDimensions)
{
    SAFEARRAYBOUND b[2] = {{2, 0}, {3, 1}};
    SAFEARRAY *a = SafeArrayCreate(VT_VARIANT, 2, b);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(SafeArrayGetDim(a), 2u);
    std::int32_t at[2] = {1, 3};
    LcAuVariant text = LcAuVariant::Str("x");
    EXPECT_EQ(SafeArrayPutElement(a, at, &text), S_OK);
    LcAuVariant got;
    EXPECT_EQ(SafeArrayGetElement(a, at, &got), S_OK);
    EXPECT_EQ(LcAuNarrowBstr(got.bstrVal), "x");
    std::int32_t outside[2] = {2, 3};
    EXPECT_EQ(SafeArrayGetElement(a, outside, &got), DISP_E_BADINDEX);
    EXPECT_EQ(SafeArrayDestroy(a), S_OK);
}
