// The codecs of the built-in value types: strings and wide strings,
// arrays, typed values, time-dates, sky types, emission data and views.
// Every length and count read from a stream is checked against the bytes
// the stream still holds before anything is allocated for it.
#include "LcTagIntObjects.h"
#include "ob_vars.h"

#include <cstring>

namespace
{

// The most memory an array read from a stream takes (the most a compressed
// object inflates to).
constexpr uint64_t kMostArrayBytes = 256u << 20;

constexpr LtNat32 kReal = 4, kRealArray = kObjectArray | 4;

RlObjectType *Type(LtNat32 code)
{
    return RlObjectTypeFind(code);
}

// What type n's codec does with a bare value: its simple function, else a
// word or 8-byte value.
LtStatus WriteAs(LtNat32 n, void *value, RlObjectStream *s)
{
    RlObjectType *t = Type(n);
    if (t && t->simpleWrite)
        return t->simpleWrite(value, s);
    if (t && t->fullWrite)
        return t->fullWrite(0, n, value, s);
    return 2;
}

LtStatus ReadAs(LtNat32 n, void *target, RlObjectStream *s)
{
    RlObjectType *t = Type(n);
    if (t && t->simpleRead)
        return t->simpleRead(target, s);
    if (t && t->fullRead)
        return t->fullRead(0, n, target, t->version, s);
    return 2;
}

// Strings: a length word (bytes with the terminating NUL, 0 for none) and
// the bytes. A damaged stream cannot hand out an unterminated text: the
// last byte read is always made the terminator.
LtStatus WriteString(void *object, RlObjectStream *s)
{
    const char *text = nullptr;
    std::memcpy(&text, object, sizeof text);
    if (!text)
        return RlObjectStreamWriteInt32(0, s);
    size_t length = std::strlen(text) + 1;
    if (length > 0xFFFFFFFFu)
        return 2;
    return RlObjectStreamWriteInt32(static_cast<LtNat32>(length), s) |
           RlObjectStreamWrite(text, static_cast<LtNat32>(length), s);
}

LtStatus ReadString(void *target, RlObjectStream *s)
{
    LtNat32 length = 0;
    LtStatus status = RlObjectStreamReadInt32(&length, s);
    if (status != 0)
        return status;
    char *text = nullptr;
    if (length > 0) {
        if (length > RlObjectStreamRemaining(s))
            return 2;
        RlObjectType *t = Type(6);
        text = static_cast<char *>(t && t->allocator ? t->allocator(length) : nullptr);
        if (!text)
            return 0x20000006;
        if ((status = RlObjectStreamRead(text, length, s)) != 0) {
            t->deallocator(text);
            return status;
        }
        text[length - 1] = 0;
    }
    std::memcpy(target, &text, sizeof text);
    return 0;
}

// Wide strings: a byte count ((units + 1) x 2, 0 for none), then 16-bit
// units, most significant byte first.
LtStatus WriteWide(void *object, RlObjectStream *s)
{
    const char16_t *text = nullptr;
    std::memcpy(&text, object, sizeof text);
    if (!text)
        return RlObjectStreamWriteInt32(0, s);
    size_t units = 0;
    while (text[units])
        ++units;
    if ((units + 1) * 2 > 0xFFFFFFFFu)
        return 2;
    std::vector<unsigned char> bytes((units + 1) * 2);
    for (size_t i = 0; i <= units; ++i) {
        bytes[2 * i] = static_cast<unsigned char>(text[i] >> 8);
        bytes[2 * i + 1] = static_cast<unsigned char>(text[i]);
    }
    return RlObjectStreamWriteInt32(static_cast<LtNat32>(bytes.size()), s) |
           RlObjectStreamWrite(bytes.data(), static_cast<LtNat32>(bytes.size()), s);
}

LtStatus ReadWide(void *target, RlObjectStream *s)
{
    LtNat32 count = 0;
    LtStatus status = RlObjectStreamReadInt32(&count, s);
    if (status != 0)
        return status;
    char16_t *text = nullptr;
    if (count > 0) {
        if (count % 2 != 0 || count > RlObjectStreamRemaining(s))
            return 2;
        RlObjectType *t = Type(7);
        text = static_cast<char16_t *>(t && t->allocator ? t->allocator(count) : nullptr);
        if (!text)
            return 2;
        std::vector<unsigned char> bytes(count);
        if ((status = RlObjectStreamRead(bytes.data(), count, s)) != 0) {
            t->deallocator(text);
            return status;
        }
        for (LtNat32 i = 0; i < count / 2; ++i)
            text[i] = static_cast<char16_t>(bytes[2 * i] << 8 | bytes[2 * i + 1]);
        text[count / 2 - 1] = 0;
    }
    std::memcpy(target, &text, sizeof text);
    return 0;
}

// Arrays: the element code, the count, then the elements in element form.
// Pointer elements lie a pointer's width apart in memory.
LtNat32 Stride(RlObjectType *element, LtNat32 elementCode)
{
    return elementCode & kObjectPointer ? static_cast<LtNat32>(sizeof(void *)) : element->declaredSize;
}

LtStatus WriteArray(LtNat32, LtNat32, void *object, RlObjectStream *s)
{
    auto *array = static_cast<RlObjectArray *>(object);
    RlObjectType *element = Type(array->elementCode);
    if (!element || (array->elementCode & kObjectArray))
        return 2;
    LtNat32 stride = Stride(element, array->elementCode);
    if (stride == 0 || (array->count && !array->data))
        return 2;
    LtStatus status =
        RlObjectStreamWriteInt32(array->elementCode, s) | RlObjectStreamWriteInt32(array->count, s);
    auto *base = static_cast<unsigned char *>(array->data);
    for (LtNat32 i = 0; i < array->count && !(status & 2); ++i)
        status |= RlObjectWriteElement(Type(kObjectArray), element, array->elementCode,
                                       base + size_t{i} * stride, s);
    return status;
}

LtStatus ReadArray(LtNat32, LtNat32 code, void *target, LtNat32, RlObjectStream *s)
{
    auto *array = static_cast<RlObjectArray *>(target);
    LtNat32 elementCode = 0, count = 0;
    LtStatus status = RlObjectStreamReadInt32(&elementCode, s);
    if (status == 0)
        status = RlObjectStreamReadInt32(&count, s);
    if (status != 0)
        return status;
    LtNat32 asked = code & ~(kObjectArray | kObjectCompressed);
    if (asked != 0 && asked != elementCode)
        return 2;
    RlObjectType *element = (elementCode & kObjectArray) ? nullptr : Type(elementCode);
    LtNat32 storedSize = 0, storedVersion = 0;
    if (!element || RlObjectStreamGetTypeInfo(s, elementCode, &storedSize, &storedVersion) & 2)
        return 2;
    LtNat32 stride = Stride(element, elementCode);
    if (stride == 0)
        return 2;
    // Each stored element takes at least a word (an id or a length word)
    // or its stored size: a count the rest of the stream cannot hold is
    // refused before memory is taken for it.
    uint64_t least = elementCode & kObjectPointer || storedSize == 0 ? 4 : storedSize;
    // The stored size of an element is the writer's (an older version may
    // store few of its members), so a short stream can still ask for much
    // memory: an array never takes more than the largest object the stream
    // inflates.
    if (uint64_t{count} * least > RlObjectStreamRemaining(s) || uint64_t{count} * stride > kMostArrayBytes)
        return 2;
    RlObjectType *arrayType = Type(kObjectArray);
    unsigned char *data = nullptr;
    if (count) {
        data = static_cast<unsigned char *>(arrayType->allocator(count * stride));
        if (!data)
            return 0x20000006;
    }
    for (LtNat32 i = 0; i < count && !(status & 2); ++i)
        status |= RlObjectReadElement(arrayType, element, elementCode, storedSize, storedVersion,
                                      data + size_t{i} * stride, s);
    array->count = count;
    array->elementCode = elementCode;
    array->data = data;
    return status;
}

// Typed values: the kit type number, then the value by kind.
LtStatus WriteTyped(void *object, RlObjectStream *s)
{
    auto *d = static_cast<LtData *>(object);
    RlObjectType *outer = Type(25);
    LtStatus status = RlObjectStreamWriteInt32(d->type, s);
    switch (d->type) {
    case 0:
    case 22:
        return status;
    case 1:
    case 6:
    case 39:
        return status | WriteAs(1, &d->value, s);
    case 2:
    case 5:
        return status | WriteAs(2, &d->value, s);
    case 3:
        return status | WriteAs(4, &d->value, s);
    case 4:
        return status | WriteAs(5, &d->value, s);
    case 7:
        return status | RlObjectWrite(outer, 12, d->value.v, s);
    case 8:
        return status | RlObjectWrite(outer, 10, d->value.v, s);
    case 9:
        return status | RlObjectWrite(outer, 11, d->value.v, s);
    case 10:
        return status | WriteAs(6, &d->value.str, s);
    case 11: {
        // A pointer is stored as its marshal number in this stream (0 for
        // none), never as an address.
        LtNat32 number = 0;
        if (s->rawPointers) {
            number = static_cast<LtNat32>(reinterpret_cast<uintptr_t>(d->value.ptr));
        } else if (d->value.ptr) {
            auto [it, added] = s->marshal->emplace(d->value.ptr, 0);
            if (added)
                it->second = static_cast<LtNat32>(s->marshal->size());
            number = it->second;
        }
        return status | RlObjectStreamWriteInt32(number, s);
    }
    case 44:
        return status | RlObjectWrite(outer, 13, d->value.v, s);
    case 52: {
        // The shader itself only when control 0x70000A asks for it.
        void *shader = RlObjectState().shaderBits & 1 ? d->value.ptr : nullptr;
        return status | RlObjectWrite(outer, 30 | kObjectPointer, &shader, s);
    }
    case 58:
        // A primitive: a shared object of the geometry module's type,
        // stored compressed.
        return status | RlObjectWrite(outer, 0x20001 | kObjectPointer | kObjectCompressed, &d->value.ptr, s);
    default:
        // Nothing more: the reader skips what follows by the length word.
        return status | kObjectSkipped;
    }
}

LtStatus ReadTyped(void *target, RlObjectStream *s)
{
    auto *d = static_cast<LtData *>(target);
    RlObjectType *outer = Type(25);
    LtNat32 kind = 0;
    LtStatus status = RlObjectStreamReadInt32(&kind, s);
    if (status != 0)
        return status;
    LtData value{};
    value.type = kind;
    switch (kind) {
    case 0:
    case 22:
        break;
    case 1:
    case 6:
    case 39:
        status = ReadAs(1, &value.value, s);
        break;
    case 2:
    case 5:
        status = ReadAs(2, &value.value, s);
        break;
    case 3:
        status = ReadAs(4, &value.value, s);
        break;
    case 4:
        status = ReadAs(5, &value.value, s);
        break;
    case 7:
        status = RlObjectRead(outer, 12, value.value.v, s);
        break;
    case 8:
        status = RlObjectRead(outer, 10, value.value.v, s);
        break;
    case 9:
        status = RlObjectRead(outer, 11, value.value.v, s);
        break;
    case 10:
        status = ReadAs(6, &value.value.str, s);
        break;
    case 11: {
        LtNat32 number = 0;
        status = RlObjectStreamReadInt32(&number, s);
        value.value.ptr = reinterpret_cast<void *>(static_cast<uintptr_t>(number));
        break;
    }
    case 44:
        status = RlObjectRead(outer, 13, value.value.v, s);
        break;
    case 52:
        // The holder of the typed value keeps the reference the read gave.
        status = RlObjectRead(outer, 30 | kObjectPointer, &value.value.ptr, s);
        break;
    case 58:
        status = RlObjectRead(outer, 0x20001 | kObjectPointer, &value.value.ptr, s);
        break;
    default:
        status = kObjectSkipped;
        break;
    }
    *d = value;
    return status;
}

// Time and date: year, month, day, then hours, minutes, seconds and zone.
LtStatus WriteTimeDate(void *object, RlObjectStream *s)
{
    auto *t = static_cast<LtTimeDate *>(object);
    int32_t v[7] = {};
    LtStatus status =
        LiTimeDateGetDate(t, &v[0], &v[1], &v[2]) | LiTimeDateGetTime(t, &v[3], &v[4], &v[5], &v[6]);
    if (status & 2)
        return status;
    const LtNat32 codes[7] = {1, 2, 2, 2, 2, 2, 1};
    RlObjectType *outer = Type(0x5000A);
    for (int i = 0; i < 7 && !(status & 2); ++i)
        status |= RlObjectWrite(outer, codes[i], &v[i], s);
    return status;
}

LtStatus ReadTimeDate(void *target, RlObjectStream *s)
{
    auto *t = static_cast<LtTimeDate *>(target);
    int32_t v[7] = {};
    const LtNat32 codes[7] = {1, 2, 2, 2, 2, 2, 1};
    RlObjectType *outer = Type(0x5000A);
    LtStatus status = 0;
    for (int i = 0; i < 7 && !(status & 2); ++i)
        status |= RlObjectRead(outer, codes[i], &v[i], s);
    if (status & 2)
        return status;
    return status | LiTimeDateSetDate(t, v[0], v[1], v[2]) | LiTimeDateSetTime(t, v[3], v[4], v[5], v[6]);
}

void *AllocateTimeDate(LtNat32)
{
    return LiTimeDateCreate();
}

void FreeTimeDate(void *t)
{
    LiTimeDateDestroy(static_cast<LtTimeDate *>(t));
}

// Sky types: arguments 1, 4, 3 and 2 as reals.
constexpr LtNat32 kSkyOrder[4] = {1, 4, 3, 2};

LtStatus WriteSky(void *object, RlObjectStream *s)
{
    auto sky = static_cast<LtSkyType>(object);
    LtStatus status = 0;
    for (LtNat32 argument : kSkyOrder) {
        LtData value{};
        if ((status |= LiSkyTypeGetArg(sky, argument, &value)) & 2)
            return status;
        status |= RlObjectWrite(Type(0x5000B), kReal, &value.value.d, s);
        if (status & 2)
            return status;
    }
    return status;
}

LtStatus ReadSky(void *target, RlObjectStream *s)
{
    auto sky = static_cast<LtSkyType>(target);
    LtStatus status = 0;
    // Every real is read, also after the sky type refused one (a value out
    // of its range), so that the object ends where its body does and the
    // stream reads on after the failure.
    for (LtNat32 argument : kSkyOrder) {
        LtData value{};
        value.type = LtTypeFloat;
        if (LtStatus read = RlObjectRead(Type(0x5000B), kReal, &value.value.d, s); read & 2)
            return status | read;
        else
            status |= read | LiSkyTypeSetArg(sky, argument, &value);
    }
    return status;
}

void *AllocateSky(LtNat32)
{
    return LiSkyTypeCreate();
}

void FreeSky(void *sky)
{
    if (LiSkyTypeDestroy && sky)
        LiSkyTypeDestroy(static_cast<LtSkyType>(sky));
}

// Emission data: the pro-shader module's emission set as its counts and
// arrays of reals.
RlEmissionSetGetFunc EmissionEnquire()
{
    RlObjectModuleState &st = RlObjectState();
    if (!st.emissionEnquire)
        st.emissionEnquire = LiCallBackGet(0x4C0012);
    return reinterpret_cast<RlEmissionSetGetFunc>(st.emissionEnquire);
}

RlEmissionSetCreateFunc EmissionCreate()
{
    RlObjectModuleState &st = RlObjectState();
    if (!st.emissionCreate)
        st.emissionCreate = LiCallBackGet(0x4C000B);
    return reinterpret_cast<RlEmissionSetCreateFunc>(st.emissionCreate);
}

void FreeEmission(void *set)
{
    auto destroy = reinterpret_cast<RlEmissionSetDestroyFunc>(LiCallBackGet(0x4C000C));
    if (destroy && set)
        destroy(set);
}

LtStatus WriteReals(RlObjectType *outer, const double *values, LtNat32 count, RlObjectStream *s)
{
    RlObjectArray array{count, kReal, const_cast<double *>(values)};
    return RlObjectWrite(outer, kRealArray, &array, s);
}

LtStatus ReadReals(RlObjectType *outer, RlObjectArray *array, RlObjectStream *s)
{
    return RlObjectRead(outer, kRealArray, array, s);
}

LtStatus WriteEmission(LtNat32, LtNat32, void *object, RlObjectStream *s)
{
    RlEmissionSetGetFunc enquire = EmissionEnquire();
    if (!enquire)
        return 256;
    LtNat32 a = 0, b = 0, flags = 0;
    const double *thetas = nullptr, *phis = nullptr, *values = nullptr;
    LtStatus status = enquire(object, &a, &thetas, &b, &phis, &values, &flags);
    if (status != 0)
        return status;
    if (uint64_t{a} * b > 0xFFFFFFFFu)
        return 2;
    RlObjectType *outer = Type(0x5000C);
    status |= RlObjectWrite(outer, 2, &a, s);
    if (a > 1)
        status |= WriteReals(outer, thetas, a, s);
    status |= RlObjectWrite(outer, 2, &b, s);
    // Both arrays are written even when they are empty: a reader expects
    // them after the second count, and a set whose second count is 0 would
    // otherwise leave it reading the flags as an array.
    status |= WriteReals(outer, b ? phis : nullptr, b, s);
    status |= WriteReals(outer, a && b ? values : nullptr, a * b, s);
    status |= RlObjectWrite(outer, 2, &flags, s);
    return status;
}

LtStatus ReadEmission(LtNat32, LtNat32, void *target, LtNat32, RlObjectStream *s)
{
    RlObjectType *outer = Type(0x5000C);
    RlObjectArray thetas{}, phis{}, values{};
    LtNat32 a = 0, b = 0, flags = 0;
    LtStatus status = RlObjectRead(outer, 2, &a, s);
    if (!(status & 2) && a > 1)
        status |= ReadReals(outer, &thetas, s);
    if (!(status & 2))
        status |= RlObjectRead(outer, 2, &b, s);
    // Streams of earlier writers leave both arrays out when the second count
    // is 0: they are read only when an array follows.
    LtNat32 next = 0;
    bool arrays = b > 0 || (!(status & 2) && RlObjectReadTypeCode(&next, true, s) == 0 &&
                            (next & ~kObjectCompressed) == kRealArray);
    if (!(status & 2) && arrays) {
        status |= ReadReals(outer, &phis, s);
        if (!(status & 2))
            status |= ReadReals(outer, &values, s);
    }
    if (!(status & 2))
        status |= RlObjectRead(outer, 2, &flags, s);
    // The arrays must hold what the counts say before the set is made.
    if (!(status & 2) && ((a > 1 && thetas.count != a) || phis.count != b || values.count != uint64_t{a} * b))
        status |= 2;
    void *made = nullptr;
    RlEmissionSetCreateFunc create = EmissionCreate();
    if (!(status & 2)) {
        if (create) {
            // The constructor copies the arrays; they are freed below.
            made = create(a, static_cast<double *>(thetas.data), b, static_cast<double *>(phis.data),
                          static_cast<double *>(values.data), flags & ~0x10000u);
        }
        if (!made)
            status |= 2;
    }
    LiDataObjectDeallocateArray(&thetas);
    LiDataObjectDeallocateArray(&phis);
    LiDataObjectDeallocateArray(&values);
    std::memcpy(target, &made, sizeof made);
    return status;
}

// Views in the form of the view type's version: 1 pinhole, 2 matrices, 3
// general; the reader follows the stored version. The resolution follows
// every form.
LtStatus WriteView(LtNat32, LtNat32, void *object, RlObjectStream *s)
{
    auto view = static_cast<LtView>(object);
    if (!view)
        return 2;
    RlObjectType *outer = Type(32);
    LtStatus status = LiViewEvaluate(view);
    double from[3], to[3], up[3], vpn[3], vpr[3], size = 0, aspect = 0, matrix[16];
    LtNat32 projection = 0, width = 0, height = 0;
    switch (outer->version) {
    case 1:
        if ((status |= LiViewGetPinhole(view, from, to, up, &projection, &size)) & 2)
            return status | 2;
        status |= RlObjectWrite(outer, 11, from, s) | RlObjectWrite(outer, 11, to, s) |
                  RlObjectWrite(outer, 10, up, s) | RlObjectWrite(outer, 2, &projection, s) |
                  RlObjectWrite(outer, 5, &size, s);
        break;
    case 2:
        if ((status |= LiViewGetMatrices(view, matrix, nullptr)) & 2)
            return status | 2;
        status |= RlObjectWrite(outer, 19, matrix, s);
        break;
    case 3:
        if ((status |= LiViewGetGeneral(view, from, to, up, &projection, &size, vpn, vpr)) & 2)
            return status | 2;
        status |= RlObjectWrite(outer, 15, from, s) | RlObjectWrite(outer, 15, to, s) |
                  RlObjectWrite(outer, 14, up, s) | RlObjectWrite(outer, 2, &projection, s) |
                  RlObjectWrite(outer, 5, &size, s) | RlObjectWrite(outer, 14, vpn, s) |
                  RlObjectWrite(outer, 14, vpr, s);
        break;
    default:
        return 2;
    }
    if ((status |= LiViewGetResolution(view, &width, &height, &aspect)) & 2)
        return status;
    return status | RlObjectWrite(outer, 2, &width, s) | RlObjectWrite(outer, 2, &height, s) |
           RlObjectWrite(outer, 5, &aspect, s);
}

// Reads the coded objects in turn, stopping at the first failure.
LtStatus ReadEach(RlObjectType *outer, std::initializer_list<std::pair<LtNat32, void *>> fields,
                  RlObjectStream *s)
{
    LtStatus status = 0;
    for (const auto &[code, place] : fields)
        if ((status |= RlObjectRead(outer, code, place, s)) & 2)
            break;
    return status;
}

LtStatus ReadView(LtNat32, LtNat32, void *target, LtNat32 version, RlObjectStream *s)
{
    auto view = static_cast<LtView>(target);
    if (!view)
        return 2;
    RlObjectType *outer = Type(32);
    double from[3], to[3], up[3], vpn[3], vpr[3], size = 0, aspect = 0, matrix[16];
    LtNat32 projection = 0, width = 0, height = 0;
    LtStatus status;
    switch (version) {
    case 1:
        status = ReadEach(outer, {{11, from}, {11, to}, {10, up}, {2, &projection}, {5, &size}}, s);
        if (!(status & 2))
            status |= LiViewSetPinhole(view, from, to, up, projection, size);
        break;
    case 2:
        status = RlObjectRead(outer, 19, matrix, s);
        if (!(status & 2))
            status |= LiViewSetMatrices(view, matrix, nullptr);
        break;
    case 3:
        status = ReadEach(
            outer, {{15, from}, {15, to}, {14, up}, {2, &projection}, {5, &size}, {14, vpn}, {14, vpr}}, s);
        if (!(status & 2))
            status |= LiViewSetGeneral(view, from, to, up, projection, size, vpn, vpr);
        break;
    default:
        return 2;
    }
    if (!(status & 2))
        status |= ReadEach(outer, {{2, &width}, {2, &height}, {5, &aspect}}, s);
    if (!(status & 2))
        status |= LiViewSetResolution(view, width, height, aspect);
    return status;
}

void *AllocateView(LtNat32)
{
    return LiViewCreate();
}

void FreeView(void *view)
{
    if (view)
        LiViewDestroy(static_cast<LtView>(view));
}

// A view named again in one stream: every holder frees the view it was
// handed (a session its current and default views, a view record its own),
// so each gets a copy of its own rather than the one object twice.
void *ReferView(void *view)
{
    return view ? LiViewCopy(static_cast<LtView>(view)) : nullptr;
}

const RlObjectCodecType kCodecTypes[] = {
    {6, 1, 0, 0, 0, WriteString, ReadString, nullptr, nullptr, nullptr, nullptr, nullptr},
    {7, 1, 0, 0, 0, WriteWide, ReadWide, nullptr, nullptr, nullptr, nullptr, nullptr},
    {kObjectArray, 1, sizeof(RlObjectArray), 0, 0, nullptr, nullptr, WriteArray, ReadArray, nullptr, nullptr,
     nullptr},
    {25, 1, sizeof(LtData), 0, 0, WriteTyped, ReadTyped, nullptr, nullptr, nullptr, nullptr, nullptr},
    {0x5000A, 1, sizeof(LtTimeDate), 0, 0, WriteTimeDate, ReadTimeDate, nullptr, nullptr, AllocateTimeDate,
     FreeTimeDate, nullptr},
    {0x5000B, 1, 8, 0, 0, WriteSky, ReadSky, nullptr, nullptr, AllocateSky, FreeSky, nullptr},
    {0x5000C, 1, 8, 0, 4, nullptr, nullptr, WriteEmission, ReadEmission, nullptr, FreeEmission, nullptr},
    {32, 3, 8, 0, 0, nullptr, nullptr, WriteView, ReadView, AllocateView, FreeView, ReferView},
};

} // namespace

LtStatus RlObjectReadAs(LtNat32 n, void *target, RlObjectStream *s)
{
    return ReadAs(n, target, s);
}

const RlObjectCodecType *RlObjectCodecTypes(size_t *count)
{
    static const std::vector<RlObjectCodecType> types = [] {
        std::vector<RlObjectCodecType> all(std::begin(kCodecTypes), std::end(kCodecTypes));
        RlObjectShaderCodecTypes(all);
        RlObjectImageCodecTypes(all);
        RlObjectGeometryCodecTypes(all);
        return all;
    }();
    *count = types.size();
    return types.data();
}

LtStatus LiDataObjectDeallocateArray(RlObjectArray *array)
{
    if (!array)
        return 0;
    RlObjectType *t = Type(kObjectArray);
    if (!t || !t->deallocator)
        return 0x40000022;
    if (array->data)
        t->deallocator(array->data);
    array->count = 0;
    array->elementCode = 0;
    array->data = nullptr;
    return 0;
}
