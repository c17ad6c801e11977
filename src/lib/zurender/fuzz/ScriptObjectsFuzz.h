// The input layout of the script objects' fuzz target and its check, shared
// by the target and the test that replays its seeds.
//
// Byte 0 picks a shader from a table (every kind of argument: colours,
// reals, booleans, enumerations, file names, pointers); the rest is a list
// of calls, each an operation byte followed by its operands:
//   0 a v   write the VARIANT v to the argument at position a
//   1 k     Item of the argument collection with the VARIANT key k
//   2 a     read the argument at position a
//   3 k     Item of the user materials with the key k
// A VARIANT is a type byte and its value: numbers in little-endian bytes
// (any double, NaN and infinities too), strings with a one- or two-byte
// length (long BSTRs), objects (none, the shader, an argument, the element),
// and arrays of one or two dimensions with any lower bound, of doubles,
// 32-bit integers, strings or VARIANTs (nested up to a depth).
//
// Every call must answer S_OK, a failure HRESULT without error information
// (E_FAIL, E_INVALIDARG) or one of the automation codes the objects raise.
#pragma once

#include "script/ScriptObjectsWorld.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

namespace scriptfuzz
{

constexpr int kMaxDepth = 3;
constexpr std::size_t kMaxElements = 16;

class Reader
{
public:
    Reader(const std::uint8_t *data, std::size_t size) : m_data(data), m_size(size) {}
    bool More() const { return m_at < m_size; }
    std::uint8_t Byte() { return m_at < m_size ? m_data[m_at++] : 0; }
    template <class T>
    T Raw()
    {
        T value{};
        std::uint8_t bytes[sizeof(T)] = {};
        for (std::uint8_t &b : bytes)
            b = Byte();
        std::memcpy(&value, bytes, sizeof(T));
        return value;
    }

private:
    const std::uint8_t *m_data;
    std::size_t m_size, m_at = 0;
};

struct Objects
{
    IDispatch *shader = nullptr;
    IDispatch *argument = nullptr;
    IDispatch *element = nullptr;
};

inline void ReadVariant(Reader &in, const Objects &objects, int depth, VARIANT *out);

inline SAFEARRAY *ReadArray(Reader &in, const Objects &objects, int depth, VARTYPE *type)
{
    static const VARTYPE kElements[] = {VT_R8, VT_I4, VT_BSTR, VT_VARIANT};
    *type = kElements[in.Byte() % 4];
    const unsigned dims = 1 + in.Byte() % 2;
    SAFEARRAYBOUND bounds[2];
    std::size_t total = 1;
    for (unsigned d = 0; d < dims; ++d) {
        bounds[d].cElements = in.Byte() % (kMaxElements / 2 + 1);
        bounds[d].lLbound = in.Raw<std::int32_t>() % 1000;
        total *= bounds[d].cElements;
    }
    SAFEARRAY *array = SafeArrayCreate(*type, dims, bounds);
    if (!array)
        return nullptr;
    for (std::size_t i = 0; i < total; ++i) {
        switch (*type) {
        case VT_R8:
            static_cast<double *>(array->pvData)[i] = in.Raw<double>();
            break;
        case VT_I4:
            static_cast<std::int32_t *>(array->pvData)[i] = in.Raw<std::int32_t>();
            break;
        case VT_BSTR: {
            const std::uint8_t n = in.Byte() % 8;
            std::u16string text;
            for (std::uint8_t c = 0; c < n; ++c)
                text += static_cast<char16_t>(u'a' + in.Byte() % 26);
            static_cast<BSTR *>(array->pvData)[i] = SysAllocStringLen(
                reinterpret_cast<const OLECHAR *>(text.data()), static_cast<unsigned>(text.size()));
            break;
        }
        default:
            ReadVariant(in, objects, depth + 1, static_cast<VARIANT *>(array->pvData) + i);
            break;
        }
    }
    return array;
}

inline void ReadVariant(Reader &in, const Objects &objects, int depth, VARIANT *out)
{
    VariantInit(out);
    const std::uint8_t kind = in.Byte() % 14;
    switch (kind) {
    case 0:
        out->vt = VT_EMPTY;
        break;
    case 1:
        out->vt = VT_NULL;
        break;
    case 2:
        out->vt = VT_I2;
        out->iVal = in.Raw<std::int16_t>();
        break;
    case 3:
        out->vt = VT_I4;
        out->lVal = in.Raw<std::int32_t>();
        break;
    case 4:
        out->vt = VT_R4;
        out->fltVal = in.Raw<float>();
        break;
    case 5:
        out->vt = VT_R8;
        out->dblVal = in.Raw<double>();
        break;
    case 6:
        out->vt = VT_BOOL;
        out->boolVal = in.Byte() & 1 ? VARIANT_TRUE : VARIANT_FALSE;
        break;
    case 7:
    case 8: {
        // Short strings of any bytes, or long ones of one repeated letter.
        std::size_t n = kind == 7 ? in.Byte() : std::size_t(in.Raw<std::uint16_t>());
        std::u16string text;
        if (kind == 7)
            for (std::size_t c = 0; c < n; ++c)
                text += static_cast<char16_t>(in.Byte() | (c % 7 == 3 ? 0xD800 : 0));
        else
            text.assign(n, u'x');
        out->vt = VT_BSTR;
        out->bstrVal = SysAllocStringLen(reinterpret_cast<const OLECHAR *>(text.data()),
                                         static_cast<unsigned>(text.size()));
        break;
    }
    case 9: {
        IDispatch *pick[] = {nullptr, objects.shader, objects.argument, objects.element};
        IDispatch *object = pick[in.Byte() % 4];
        out->vt = VT_DISPATCH;
        out->pdispVal = object;
        if (object)
            object->AddRef();
        break;
    }
    case 10:
        out->vt = VT_DATE;
        out->date = in.Raw<double>();
        break;
    case 11:
        out->vt = VT_UI1;
        out->bVal = in.Byte();
        break;
    default: {
        if (depth >= kMaxDepth) {
            out->vt = VT_EMPTY;
            break;
        }
        VARTYPE type = VT_EMPTY;
        SAFEARRAY *array = ReadArray(in, objects, depth, &type);
        if (array) {
            out->vt = VT_ARRAY | type;
            out->parray = array;
        }
        break;
    }
    }
}

// An answer the objects may give; "" when allowed, else what was wrong.
inline std::string Allowed(const char *what, const scripttest::Call &call)
{
    if (call.hr == S_OK || call.hr == E_FAIL || call.hr == E_INVALIDARG)
        return "";
    if (call.code == 500 || call.code == 503 || call.code == 505 || call.code == 506 || call.code == 507 ||
        call.code == 513)
        return "";
    return std::string(what) + " answered " + std::to_string(call.hr) + " code " + std::to_string(call.code) +
           "\n";
}

// One input over the element object v; "" when every call answered as the
// objects may.
inline std::string RunOne(IDispatch *v, const std::uint8_t *data, std::size_t size)
{
    using namespace scripttest;
    static const struct
    {
        int kind;
        const char *type;
    } kShaders[] = {{0, "plain"},     {0, "wrapped image"}, {4, "st layout"},  {1, "plastic"},
                    {6, "graduated"}, {2, "none"},          {5, "cylindrical"}};
    Reader in(data, size);
    const auto &pick = kShaders[in.Byte() % (sizeof kShaders / sizeof kShaders[0])];
    LcAuPtr<IDispatch> shader =
        Object(Method(v, "CreateShader", {LcAuVariant::I4(pick.kind), LcAuVariant::Str(pick.type)}).value);
    LcAuPtr<IDispatch> args = Object(Method(shader.Get(), "Arguments").value);
    LcAuPtr<IDispatch> materials = Object(Method(v, "UserMaterials").value);
    if (!shader || !args || !materials)
        return "no shader, arguments or materials\n";
    const std::int32_t count = Get(args.Get(), "Count").value.lVal;
    std::string failures;
    for (int calls = 0; in.More() && calls < 64; ++calls) {
        const std::uint8_t op = in.Byte() % 4;
        LcAuPtr<IDispatch> argument;
        if (op == 0 || op == 2) {
            const std::int32_t position = count ? 1 + in.Byte() % count : 1;
            argument = Object(Get(args.Get(), "Item", {LcAuVariant::I4(position)}).value);
        }
        Objects objects{shader.Get(), argument ? argument.Get() : nullptr, v};
        LcAuVariant value;
        if (op != 2)
            ReadVariant(in, objects, 0, &value);
        switch (op) {
        case 0:
            if (argument)
                failures += Allowed("value put", Put(argument.Get(), "value", {value}));
            break;
        case 1:
            failures += Allowed("Item", Get(args.Get(), "Item", {value}));
            break;
        case 2:
            if (argument)
                failures += Allowed("value get", Get(argument.Get(), "value"));
            break;
        default:
            failures += Allowed("materials Item", Get(materials.Get(), "Item", {value}));
            break;
        }
    }
    return failures;
}

} // namespace scriptfuzz
