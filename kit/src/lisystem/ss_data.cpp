// Typed data: the table of the 64 kit data types and the operations on one
// LtData record (create, print, compare, coerce).
#include "limemman.h"
#include "ss_state.h"

#include <algorithm>
#include <cstring>

namespace
{

constexpr size_t kTextSize = 1024;
constexpr LtNat32 kDataFreeList = 0x10001;
constexpr LtNat32 kPtr = sizeof(void *);

enum Formatter
{
    FNone,
    FNullText,
    FInt,
    FNat,
    FDouble,
    FBool,
    FList3,
    FList4,
    FList6,
    FList2,
    FStr,
    FPtr,
    FArr,
    FChar,
    FInt16,
    FNat16,
    FSingle
};

struct TypeRow
{
    const char *name;
    LtNat32 base, transfer, size;
    Formatter formatter;
    LtNat32 constraint;
};

// Pointer-sized values take the platform's pointer size, so a pointer
// compares and copies whole.
const TypeRow kTypes[64] = {
    {"Null", 0, 0, 0, FNullText, 0},
    {"LtInt32", 1, 1, 4, FInt, 1},
    {"LtNat32", 2, 2, 4, FNat, 1},
    {"LtFloat", 3, 3, 8, FDouble, 1},
    {"LtDouble", 4, 3, 8, FDouble, 1},
    {"LtEnum", 2, 5, 4, FNone, 2},
    {"LtBoolean", 2, 6, 4, FBool, 2},
    {"LtColour", 3, 7, 24, FList3, 1},
    {"LtVector", 3, 8, 24, FList3, 1},
    {"LtPoint", 3, 9, 24, FList3, 1},
    {"LtString", 10, 10, kPtr, FStr, 3},
    {"LtGenericPtr", 11, 11, kPtr, FPtr, 0},
    {"LtInt32 *", 1, 11, kPtr, FNone, 0},
    {"LtNat32 *", 2, 11, kPtr, FNone, 0},
    {"LtFloat *", 3, 11, kPtr, FNone, 0},
    {"LtDouble *", 4, 11, kPtr, FNone, 0},
    {"LtEnum *", 5, 11, kPtr, FNone, 0},
    {"LtBoolean *", 6, 11, kPtr, FNone, 0},
    {"LtColour *", 7, 11, kPtr, FNone, 0},
    {"LtVector *", 8, 11, kPtr, FNone, 0},
    {"LtPoint *", 9, 11, kPtr, FNone, 0},
    {"LtStatus", 21, 39, 4, FNone, 0},
    {"LtFunc", 22, 0, kPtr, FPtr, 0},
    {"LtInt32 []", 1, 0, 4, FArr, 1},
    {"LtNat32 []", 2, 0, 4, FArr, 1},
    {"LtFloat []", 3, 0, 8, FArr, 1},
    {"LtDouble []", 4, 0, 8, FArr, 1},
    {"LtEnum []", 5, 0, 4, FArr, 0},
    {"LtData", 28, 5, sizeof(LtData), FNone, 0},
    {"LtData *", 28, 11, kPtr, FNone, 0},
    {"LtData []", 28, 0, sizeof(LtData), FArr, 0},
    {"LtHPoint", 3, 11, 32, FList4, 0},
    {"LtGenericPtr []", 11, 0, kPtr, FArr, 0},
    {"LtInt16", 33, 1, 2, FInt16, 1},
    {"LtNat16", 34, 2, 2, FNat16, 1},
    {"LtInt16 *", 33, 11, kPtr, FNone, 0},
    {"LtNat16 *", 34, 11, kPtr, FNone, 0},
    {"LtInt16 []", 33, 0, 2, FArr, 1},
    {"LtNat16 []", 34, 0, 2, FArr, 1},
    {"LtBitfield", 2, 39, 4, FNat, 4},
    {"LtBitfield *", 39, 11, kPtr, FNone, 0},
    {"LtBitfield []", 39, 0, 4, FArr, 0},
    {"LtDoublePoint", 4, 11, 24, FList3, 1},
    {"LtDoubleVector", 4, 11, 24, FList3, 1},
    {"LtBounds", 3, 44, 48, FList6, 1},
    {"LtNat8", 45, 2, 1, FChar, 1},
    {"LtNat8 *", 45, 11, kPtr, FNone, 0},
    {"LtNat8 []", 45, 0, 1, FArr, 1},
    {"LtComplex", 3, 48, 16, FList2, 0},
    {"LtColour4", 3, 49, 32, FList4, 1},
    {"LtComplex *", 48, 11, kPtr, FNone, 0},
    {"LtColour4 *", 49, 11, kPtr, FNone, 1},
    {"LtShader", 52, 52, kPtr, FPtr, 5},
    {"LtExecute", 5, 5, 4, FNat, 2},
    {"LtScreenBufferVal", 39, 39, 4, FNone, 4},
    {"LtScreenBuffer", 11, 11, kPtr, FNone, 4},
    {"LtShadeContext", 11, 11, kPtr, FNone, 0},
    {"LtSCref", 11, 11, kPtr, FNone, 0},
    {"LtPrim", 11, 11, kPtr, FNone, 0},
    {"LtVert", 11, 11, kPtr, FNone, 0},
    {"LtContents", 11, 11, kPtr, FNone, 0},
    {"LtPrimFlag", 39, 39, 4, FNone, 4},
    {"LtInterface", 52, 52, kPtr, FPtr, 5},
    {"LtSingle", 63, 3, 4, FSingle, 1},
};

const TypeRow &Row(LtNat32 code)
{
    return kTypes[code < 64 ? code : 0];
}

bool IsArray(LtNat32 code)
{
    switch (code) {
    case 23:
    case 24:
    case 25:
    case 26:
    case 27:
    case 32:
    case 37:
    case 38:
    case 41:
    case 47:
        return true;
    default:
        return false;
    }
}

RlFreeList *g_dataList = nullptr;

LtStatus FormatList(const LtData *d, char *out, size_t size, int n)
{
    size_t at = 0;
    int w = std::snprintf(out, size, "[");
    at = static_cast<size_t>(w);
    for (int i = 0; i < n && at < size; ++i) {
        w = std::snprintf(out + at, size - at, i ? ", %f" : "%f", d->value.v[i]);
        if (w < 0)
            return 0x20000012;
        at += static_cast<size_t>(w);
    }
    if (at >= size || std::snprintf(out + at, size - at, "]") < 0 || at + 1 >= size)
        return 0x20000012;
    return 0;
}

LtStatus Format(Formatter f, const LtData *d, char *out, size_t size)
{
    int w = 0;
    switch (f) {
    case FNullText:
        w = std::snprintf(out, size, "Null type");
        break;
    case FInt:
        w = std::snprintf(out, size, "%d", d->value.i32);
        break;
    case FNat:
        w = std::snprintf(out, size, "%u", d->value.n32);
        break;
    case FInt16:
        w = std::snprintf(out, size, "%d", d->value.i16);
        break;
    case FNat16:
        w = std::snprintf(out, size, "%u", d->value.n16);
        break;
    case FDouble:
        w = std::snprintf(out, size, "%f", d->value.d);
        break;
    case FSingle:
        w = std::snprintf(out, size, "%f", static_cast<double>(d->value.single));
        break;
    case FBool:
        w = std::snprintf(out, size, "%s", d->value.n32 ? "TRUE" : "FALSE");
        break;
    case FList2:
        return FormatList(d, out, size, 2);
    case FList3:
        return FormatList(d, out, size, 3);
    case FList4:
        return FormatList(d, out, size, 4);
    case FList6:
        return FormatList(d, out, size, 6);
    case FStr:
        if (!d->value.str) {
            w = std::snprintf(out, size, "NULL");
            break;
        }
        if (std::strlen(d->value.str) + 2 >= size)
            return 0x20000012;
        w = std::snprintf(out, size, "'%s'", d->value.str);
        break;
    case FPtr:
        w = d->value.ptr ? std::snprintf(out, size, "%p", d->value.ptr) : std::snprintf(out, size, "NULL");
        break;
    case FArr:
        w = std::snprintf(out, size, "Not supported");
        break;
    case FChar:
        w = std::snprintf(out, size, "%c", d->value.n8);
        break;
    case FNone:
        return 0x20000012;
    }
    return w < 0 || static_cast<size_t>(w) >= size ? 0x20000012 : 0;
}

} // namespace

LtStatus RlDataStart()
{
    if (g_dataList)
        return 0;
    g_dataList = LiFreeListCreate(kDataFreeList, sizeof(LtData));
    return g_dataList ? 0 : 0x20000006;
}

LtStatus RlDataTerminate()
{
    LtStatus status = g_dataList ? LiFreeListDestroy(g_dataList) : 0;
    g_dataList = nullptr;
    return status;
}

LtData *LiDataCreate(void)
{
    auto *d = static_cast<LtData *>(g_dataList ? LiFreeListAllocate(g_dataList) : nullptr);
    if (d)
        std::memset(d, 0, sizeof *d);
    return d;
}

LtStatus LiDataDestroy(LtData *record)
{
    if (record && g_dataList)
        LiFreeListDeallocate(g_dataList, record);
    return 0;
}

LtData *LiDataArrayCreate(LtNat32 count)
{
    if (count == 0)
        return nullptr;
    auto *a = static_cast<LtData *>(LiAllocate(static_cast<size_t>(count) * sizeof(LtData)));
    if (a)
        std::memset(a, 0, static_cast<size_t>(count) * sizeof(LtData));
    return a;
}

LtStatus LiDataArrayDestroy(LtData *array)
{
    LiDeallocate(array);
    return 0;
}

LtStatus LiDataArrayGetElement(const LtData *array, LtNat32 index, LtData *out)
{
    if (!array || !out)
        return 0x20000012;
    *out = array[index];
    return 0;
}

LtStatus LiDataArraySetElement(LtData *array, LtNat32 index, const LtData *in)
{
    if (!array || !in)
        return 0x20000012;
    array[index] = *in;
    return 0;
}

LtStatus LiDataToString(const LtData *data, const char **text)
{
    if (!text)
        return 0x20000012;
    *text = nullptr;
    if (!data)
        return 0x20000012;
    const TypeRow &own = Row(data->type);
    Formatter f = own.formatter;
    if (f == FNone)
        f = Row(own.transfer).formatter;
    if (f == FNone)
        f = Row(own.base).formatter;
    if (f == FNone)
        return 0x20000012;
    // One buffer per thread: a result is not overwritten by another thread.
    char *buffer = RlThreadBuffer(1, kTextSize);
    RlCLocaleScope cLocale;
    LtStatus status = Format(f, data, buffer, kTextSize);
    if (status == 0)
        *text = buffer;
    return status;
}

const char *LiDataGetTypeName(const LtData *data)
{
    return data ? LiTypeGetTypeName(data->type) : LiTypeGetTypeName(0);
}

int LiDataIsEquivalent(const LtData *data, LtNat32 type)
{
    if (!data)
        return -1;
    if (data->type == type)
        return 1;
    if (data->type == LtTypeGenericPtr && type == LtTypeShader)
        return 6;
    return -1;
}

LtStatus LiDataCoerce(LtData *data, LtNat32 type)
{
    if (!data)
        return 0x20000012;
    if (data->type == type)
        return 0;
    if (data->type == LtTypeGenericPtr && type == LtTypeShader) {
        data->type = LtTypeShader;
        return 0;
    }
    return 0x20000012;
}

LtStatus LiDataCompare(const LtData *a, const LtData *b, int *equal)
{
    if (!equal)
        return 0x20000012;
    *equal = 0;
    if (a == b) {
        *equal = 1;
        return 0;
    }
    if (!a || !b || a->type != b->type)
        return kStFailed;
    LtNat32 type = a->type;
    if (type == LtTypeNull) {
        *equal = 1;
        return 0;
    }
    if (IsArray(type)) {
        if (a->value.arr.count != b->value.arr.count)
            return 0;
        size_t bytes = static_cast<size_t>(a->value.arr.count) * Row(type).size;
        if (bytes == 0 || a->value.arr.elements == b->value.arr.elements ||
            (a->value.arr.elements && b->value.arr.elements &&
             std::memcmp(a->value.arr.elements, b->value.arr.elements, bytes) == 0))
            *equal = 1;
        return 0;
    }
    if (type == LtTypeString) {
        const char *x = a->value.str, *y = b->value.str;
        *equal = (!x && !y) || (x && y && std::strcmp(x, y) == 0);
        return 0;
    }
    size_t size = std::min<size_t>(Row(type).size, sizeof a->value);
    *equal = std::memcmp(&a->value, &b->value, size) == 0;
    return 0;
}

const char *LiTypeGetTypeName(LtNat32 code)
{
    return code < 64 ? kTypes[code].name : "LtUndefined";
}

LtNat32 LiTypeGetBaseType(LtNat32 code)
{
    return code < 64 ? kTypes[code].base : 0;
}

LtNat32 LiTypeGetTransferType(LtNat32 code)
{
    return code < 64 ? kTypes[code].transfer : 0;
}

LtNat32 LiTypeGetTypeSize(LtNat32 code)
{
    return code < 64 ? kTypes[code].size : 0;
}

LtNat32 LiTypeGetDefaultConstraintType(LtNat32 code)
{
    return code < 64 ? kTypes[code].constraint : 0;
}

LtNat32 LiTypeGetRangeBaseType(LtNat32 code)
{
    if (code == LtTypeShader)
        return LiTypeGetBaseType(LtTypeEnum);
    return LiTypeGetBaseType(code);
}
