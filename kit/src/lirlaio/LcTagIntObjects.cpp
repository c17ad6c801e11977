/*
 * Converts dates, skies, emission sets, views and matrices to and from elements that hold their
 * data in numbered attributes. Each constructor declares the numbers; ReadEnd collects the
 * attributes, builds or takes over the value and hands it to the element; Write takes the value
 * apart into attributes and then begins the element. A value being read belongs to ReadEnd until
 * RlArchiveElementReturnValueAs returns 0, and must be released on the other paths. Emission sets
 * are made, read and destroyed only through hooks looked up at the time of use, which may be
 * absent.
 */
#include "LcTagIntObjects.h"
#include "LcElementFrame.h"
#include "LcTagAttrValue.h"
#include "LcTagAttributes.h"
#include "LcWriter.h"

#include <cstring>

namespace
{

constexpr LtNat32 kTimeDate = 68, kSkyType = 69, kEmissionSet = 70, kView = 96, kMatrix = 97;
// Keys for LiCallBackGet. Each result is cast to a function type at the point of use, so key and
// type must be kept in step.
constexpr LtNat32 kCreateHook = 0x4C000B, kDestroyHook = 0x4C000C, kGetHook = 0x4C0012;

// The sky-type argument behind each "SkyType" attribute 1 to 4.
constexpr LtNat32 kSkyArguments[5] = {0, 1, 4, 3, 2};

// One row of a tag's attribute table. The name is null for number 0, the element's content.
struct Declaration
{
    LtNat32 number;
    const char *name;
    LtNat32 type;
};

// The array length is deduced from the table, so adding a row needs no separate count. Nothing is
// declared when the tag's table is not valid.
template <size_t N>
void Declare(LcTagIntBase *tag, const Declaration (&args)[N])
{
    if (tag->TableValid())
        for (const Declaration &a : args)
            tag->DeclareArg(a.number, a.name, a.type);
}

LtStatus SetWord(LcTagAttributes *attributes, LtNat32 number, LtNat32 type, LtNat32 word)
{
    LtData value{};
    value.type = type;
    value.value.n32 = word;
    return RlArchiveAttributeSet(attributes, number, &value, 0);
}

// Writes the reals into the value itself, so n must fit its v array; the callers pass 1 or 3. With
// n at 1 the real lands in v[0] and ReadEnd reads it back as d, which relies on the two sharing
// storage.
LtStatus SetReals(LcTagAttributes *attributes, LtNat32 number, LtNat32 type, const double *reals, int n)
{
    LtData value{};
    value.type = type;
    for (int i = 0; i < n; ++i)
        value.value.v[i] = reals[i];
    return RlArchiveAttributeSet(attributes, number, &value, 0);
}

// An array attribute pointing at the caller's reals (the set copies it).
LtStatus SetArray(LcTagAttributes *attributes, LtNat32 number, LtNat32 type, const double *reals,
                  LtNat32 count)
{
    LtData value{};
    value.type = type;
    // The const is dropped only to fit the field's type.
    value.value.arr = {count, const_cast<double *>(reals)};
    return RlArchiveAttributeSet(attributes, number, &value, 0);
}

void CopyReals(const LtData &from, double *to, int n)
{
    for (int i = 0; i < n; ++i)
        to[i] = from.value.v[i];
}

} // namespace

// "TimeDate"

LcTagIntTimeDate::LcTagIntTimeDate() : LcTagIntBase(static_cast<int32_t>(kTimeDate), "TimeDate", 0)
{
    // No attribute 2: the numbers run 1, 3, 4, ...
    static const Declaration args[] = {{1, "sec", 2}, {3, "min", 2},  {4, "hour", 2}, {5, "day", 2},
                                       {6, "mon", 2}, {7, "year", 1}, {8, "tz", 1}};
    Declare(this, args);
}

LtStatus LcTagIntTimeDate::ReadEnd(LcElementFrame *element, LtStatus elementStatus)
{
    if (!element)
        return 0x20000012;
    // Bit 2 marks an element that already failed; its status is passed on and no object is made.
    if (elementStatus & 2)
        return elementStatus;
    LtTimeDate *time = LiTimeDateCreate();
    if (!time)
        return 0x20000006;
    // Indexed by attribute number, so slots 0 and 2 stay unused.
    int32_t words[9] = {};
    // Number 2 is skipped because it is not declared, and asking for it would fail the read. The
    // other seven are required.
    for (LtNat32 n : {1u, 3u, 4u, 5u, 6u, 7u, 8u}) {
        LtData *value = RlArchiveElementGetAttribute(element, n, 1);
        if (!value) {
            LiTimeDateDestroy(time);
            return 2;
        }
        words[n] = value->value.i32;
    }
    // The setters take the largest unit first while the numbers run from the smallest: 14:30:05 is
    // attribute 4 = 14, 3 = 30 and 1 = 5.
    LtStatus status = LiTimeDateSetDate(time, words[7], words[6], words[5]);
    status |= LiTimeDateSetTime(time, words[4], words[3], words[1], words[8]);
    // Any non-zero status rejects the date, not just one with bit 2, so a date the setters refuse
    // is never handed up.
    if (status != 0) {
        LiTimeDateDestroy(time);
        return status;
    }
    LtStatus handed = RlArchiveElementReturnValueAs(element, static_cast<int32_t>(kTimeDate), time);
    if (handed != 0)
        LiTimeDateDestroy(time);
    return handed;
}

LtStatus LcTagIntTimeDate::Write(LcWriter *writer, void *value, LcTagAttributes *attributes)
{
    if (!writer || !value)
        return 0x40000012;
    auto *time = static_cast<const LtTimeDate *>(value);
    int32_t year, month, day, hours, minutes, seconds, zone;
    // Both getters run before the first attribute is set, so a failing date leaves nothing
    // written.
    if (LtStatus status = LiTimeDateGetDate(time, &year, &month, &day))
        return status;
    if (LtStatus status = LiTimeDateGetTime(time, &hours, &minutes, &seconds, &zone))
        return status;
    // Year and zone are signed. A zone of -5 is stored as the word 0xFFFFFFFB and comes back as -5
    // because ReadEnd reads i32.
    LtStatus status = SetWord(attributes, 7, LtTypeInt32, static_cast<LtNat32>(year));
    status |= SetWord(attributes, 6, LtTypeNat32, static_cast<LtNat32>(month));
    status |= SetWord(attributes, 5, LtTypeNat32, static_cast<LtNat32>(day));
    status |= SetWord(attributes, 4, LtTypeNat32, static_cast<LtNat32>(hours));
    status |= SetWord(attributes, 3, LtTypeNat32, static_cast<LtNat32>(minutes));
    status |= SetWord(attributes, 1, LtTypeNat32, static_cast<LtNat32>(seconds));
    status |= SetWord(attributes, 8, LtTypeInt32, static_cast<LtNat32>(zone));
    return status | RlArchiveWriterBeginElement(writer, kTimeDate, attributes);
}

// Clearing the record keeps a second call from destroying the date again.
void LcTagIntTimeDate::ValueFree(RlArchiveValue *record)
{
    if (record && record->value) {
        LiTimeDateDestroy(static_cast<LtTimeDate *>(record->value));
        record->value = nullptr;
    }
}

// Each holder gets a copy of its own, which has to be freed separately from the record's. Null
// means there was nothing to copy or the copy failed.
void *LcTagIntTimeDate::ValueShare(RlArchiveValue *record)
{
    return record && record->value ? LiTimeDateCopy(static_cast<const LtTimeDate *>(record->value)) : nullptr;
}

// "SkyType"

LcTagIntSkyType::LcTagIntSkyType() : LcTagIntBase(static_cast<int32_t>(kSkyType), "SkyType", 0)
{
    static const Declaration args[] = {
        {1, "cloudiness", 3}, {2, "pressure", 3}, {3, "alpha", 3}, {4, "aod", 3}};
    Declare(this, args);
}

LtStatus LcTagIntSkyType::ReadEnd(LcElementFrame *element, LtStatus elementStatus)
{
    if (!element)
        return 0x20000012;
    if (elementStatus & 2)
        return elementStatus;
    // Checked before a sky is created, since without this function there would be no way to
    // release one on the failing paths.
    if (!LiSkyTypeDestroy)
        return 2;
    LtSkyType sky = LiSkyTypeCreate();
    if (!sky)
        return 0x20000006;
    LtStatus status = 0;
    for (LtNat32 n = 1; n <= 4; ++n) {
        LtData *value = RlArchiveElementGetAttribute(element, n, 1);
        // The table swaps two numbers: attribute 2, the pressure, sets argument 4, and attribute
        // 4, the aod, sets argument 2. Write uses the same table in the same direction, so the
        // values return to their places.
        status |= value ? LiSkyTypeSetArg(sky, kSkyArguments[n], value) : 2;
    }
    // A missing attribute or a refused argument lets the loop finish, but the sky is then
    // destroyed instead of being handed up with a gap.
    if (status != 0) {
        LiSkyTypeDestroy(sky);
        return status;
    }
    LtStatus handed = RlArchiveElementReturnValueAs(element, static_cast<int32_t>(kSkyType), sky);
    if (handed != 0)
        LiSkyTypeDestroy(sky);
    return handed;
}

LtStatus LcTagIntSkyType::Write(LcWriter *writer, void *value, LcTagAttributes *attributes)
{
    if (!writer || !value)
        return 0x40000012;
    LtStatus status = 0;
    for (LtNat32 n = 1; n <= 4; ++n) {
        LtData argument{};
        LtStatus got = LiSkyTypeGetArg(static_cast<LtSkyType>(value), kSkyArguments[n], &argument);
        status |= got;
        // An argument that could not be fetched is left out, and its error stays in the returned
        // status.
        if (got == 0)
            status |= RlArchiveAttributeSet(attributes, n, &argument, 0);
    }
    return status | RlArchiveWriterBeginElement(writer, kSkyType, attributes);
}

void LcTagIntSkyType::ValueFree(RlArchiveValue *record)
{
    if (record && record->value) {
        if (LiSkyTypeDestroy)
            LiSkyTypeDestroy(static_cast<LtSkyType>(record->value));
        record->value = nullptr;
    }
}

void *LcTagIntSkyType::ValueShare(RlArchiveValue *record)
{
    // The copy function may be absent, in which case the value cannot be shared and null is
    // returned.
    return record && record->value && RlSkyTypeCopy ? RlSkyTypeCopy(static_cast<LtSkyType>(record->value))
                                                    : nullptr;
}

// "EmissionSet"

LcTagIntEmissionSet::LcTagIntEmissionSet()
    : LcTagIntBase(static_cast<int32_t>(kEmissionSet), "EmissionSet", 0)
{
    static const Declaration args[] = {
        {1, "thetas", 25}, {2, "phis", 25}, {3, "values", 25}, {4, "extras", 39}};
    Declare(this, args);
}

LtStatus LcTagIntEmissionSet::ReadEnd(LcElementFrame *element, LtStatus elementStatus)
{
    if (!element)
        return 0x20000012;
    if (elementStatus & 2)
        return elementStatus;
    // These calls only look: with 1 as the last argument the arrays stay with the element, so the
    // returns before they are taken over have nothing to free.
    LtData *thetasRecord = RlArchiveElementGetAttribute(element, 1, 1);
    LtData *phisRecord = RlArchiveElementGetAttribute(element, 2, 1);
    LtData *valuesRecord = RlArchiveElementGetAttribute(element, 3, 1);
    if (!thetasRecord || !phisRecord || !valuesRecord)
        return 2;
    // The product is taken in 64 bits. In 32 bits, 65536 x 65536 would wrap to 0 and match an
    // empty values array.
    const LtNat32 thetaCount = thetasRecord->value.arr.count, phiCount = phisRecord->value.arr.count;
    // The set holds theta count x phi count values: a stored array of
    // another length would be read past its end.
    if (uint64_t(thetaCount) * phiCount != valuesRecord->value.arr.count)
        return 2;
    LtData *extrasRecord = RlArchiveElementGetAttribute(element, 4, 1);
    // A missing attribute means 0, the value Write leaves out. Bit 0x10000 is removed before the
    // hook sees the word, so 0x10003 becomes 3.
    const LtNat32 extras = extrasRecord ? extrasRecord->value.n32 & ~0x10000u : 0;
    auto create = reinterpret_cast<RlEmissionSetCreateFunc>(LiCallBackGet(kCreateHook));
    // Fetching again with 0 takes each array out of the element, which makes it this function's to
    // free. If an array is not among the element's own attributes, an empty value takes its place,
    // so the frees below touch only what was taken over.
    LtData thetas = RlArchiveAttributeGet(element->attributes, 1, 0) ? *thetasRecord : LtData{};
    LtData phis = RlArchiveAttributeGet(element->attributes, 2, 0) ? *phisRecord : LtData{};
    LtData values = RlArchiveAttributeGet(element->attributes, 3, 0) ? *valuesRecord : LtData{};
    void *set = nullptr;
    // The hook copies the arrays: they are freed here either way.
    if (create)
        set = create(thetaCount, static_cast<double *>(thetas.value.arr.elements), phiCount,
                     static_cast<double *>(phis.value.arr.elements),
                     static_cast<double *>(values.value.arr.elements), extras);
    LcTagAttrValue::FreeData(thetas);
    LcTagAttrValue::FreeData(phis);
    LcTagAttrValue::FreeData(values);
    // The pro module refuses a form it cannot make a set of (fewer than two
    // cones, one plane of two cones, angles out of order or range): the
    // element fails rather than handing up no set as if it had read one.
    // Without the module there is no hook and none is handed up.
    if (create && !set)
        return 2;
    LtStatus handed = RlArchiveElementReturnValueAs(element, static_cast<int32_t>(kEmissionSet), set);
    if (handed != 0 && set) {
        // A temporary record lets ValueFree do the release, keeping the lookup of the destroy hook
        // in one place.
        RlArchiveValue record;
        record.value = set;
        ValueFree(&record);
    }
    return handed;
}

LtStatus LcTagIntEmissionSet::Write(LcWriter *writer, void *value, LcTagAttributes *attributes)
{
    if (!writer || !value)
        return 0x40000012;
    auto get = reinterpret_cast<RlEmissionSetGetFunc>(LiCallBackGet(kGetHook));
    // Without the hook the set cannot be opened, so nothing is written. The 256 returned does not
    // contain bit 2, the one the readers test for failure.
    if (!get)
        return 256;
    LtNat32 thetaCount = 0, phiCount = 0, extras = 0;
    const double *thetas = nullptr, *phis = nullptr, *values = nullptr;
    // The hook lends pointers to the set's own arrays. They are not freed here, and the attributes
    // get copies.
    if (LtStatus status = get(value, &thetaCount, &thetas, &phiCount, &phis, &values, &extras))
        return status;
    const uint64_t valueCount = uint64_t(thetaCount) * phiCount;
    // An array's count is a 32-bit word. 70000 x 70000 is 4900000000, above 4294967295, and would
    // be cut to a wrong length by the cast below.
    if (valueCount > 0xFFFFFFFFu)
        return 2;
    LtStatus status = SetArray(attributes, 1, 25, thetas, thetaCount);
    status |= SetArray(attributes, 2, 25, phis, phiCount);
    status |= SetArray(attributes, 3, 25, values, static_cast<LtNat32>(valueCount));
    // Zero is left out because ReadEnd assumes it when the attribute is missing.
    if (extras != 0)
        status |= SetWord(attributes, 4, 39, extras);
    return status | RlArchiveWriterBeginElement(writer, kEmissionSet, attributes);
}

void LcTagIntEmissionSet::ValueFree(RlArchiveValue *record)
{
    if (record && record->value) {
        auto destroy = reinterpret_cast<RlEmissionSetDestroyFunc>(LiCallBackGet(kDestroyHook));
        if (destroy)
            destroy(record->value);
        record->value = nullptr;
    }
}

// A copy made by the module's own hooks: its arrays read, then a set made
// of them (the create hook copies them).
void *LcTagIntEmissionSet::ValueShare(RlArchiveValue *record)
{
    auto get = reinterpret_cast<RlEmissionSetGetFunc>(LiCallBackGet(kGetHook));
    auto create = reinterpret_cast<RlEmissionSetCreateFunc>(LiCallBackGet(kCreateHook));
    // Both hooks are needed, one to open the set and one to build the copy, so either one missing
    // means no share.
    if (!record || !record->value || !get || !create)
        return nullptr;
    LtNat32 thetaCount = 0, phiCount = 0, extras = 0;
    const double *thetas = nullptr, *phis = nullptr, *values = nullptr;
    if (get(record->value, &thetaCount, &thetas, &phiCount, &phis, &values, &extras) != 0)
        return nullptr;
    return create(thetaCount, const_cast<double *>(thetas), phiCount, const_cast<double *>(phis),
                  const_cast<double *>(values), extras);
}

// "View"

LcTagIntView::LcTagIntView() : LcTagIntBase(static_cast<int32_t>(kView), "View", 0)
{
    static const Declaration args[] = {{1, "from", 42},      {2, "to", 42},         {3, "up", 43},
                                       {4, "projection", 2}, {5, "screen_size", 4}, {6, "vpn", 43},
                                       {7, "vpr", 43},       {8, "width", 2},       {9, "height", 2},
                                       {10, "ar", 4},        {11, "view_type", 2}};
    Declare(this, args);
}

LtStatus LcTagIntView::ReadEnd(LcElementFrame *element, LtStatus)
{
    if (!element)
        return 0x20000012;
    LtView view = LiViewCreate();
    if (!view)
        return 0x20000006;
    // Indexed by attribute number, slot 0 unused. Attributes 1 to 10 are required; 11, which Write
    // may leave out, is not asked for.
    const LtData *a[11] = {};
    for (LtNat32 n = 1; n <= 10; ++n)
        if (!(a[n] = RlArchiveElementGetAttribute(element, n, 1))) {
            LiViewDestroy(view);
            return 2;
        }
    double from[3], to[3], up[3], vpn[3], vpr[3];
    CopyReals(*a[1], from, 3);
    CopyReals(*a[2], to, 3);
    CopyReals(*a[3], up, 3);
    CopyReals(*a[6], vpn, 3);
    CopyReals(*a[7], vpr, 3);
    // A setter's error does not discard the view, unlike the dates and skies above: it is handed
    // up and the error is returned with it.
    LtStatus status = LiViewSetGeneral(view, from, to, up, a[4]->value.n32, a[5]->value.d, vpn, vpr);
    status |= LiViewSetResolution(view, a[8]->value.n32, a[9]->value.n32, a[10]->value.d);
    LtStatus handed = RlArchiveElementReturnValueAs(element, static_cast<int32_t>(kView), view);
    if (handed != 0)
        LiViewDestroy(view);
    return status | handed;
}

LtStatus LcTagIntView::Write(LcWriter *writer, void *value, LcTagAttributes *attributes)
{
    if (!writer || !value)
        return 0x40000012;
    auto view = static_cast<LtView>(value);
    LtStatus status = LiViewEvaluate(view);
    // Starts at 4, the type that is not stored, so a failing call that leaves it alone adds no
    // attribute 11.
    LtNat32 type = 4;
    void *cell = nullptr;
    status |= LiViewGetType(view, &type, &cell);
    if (type != 4)
        status |= SetWord(attributes, 11, LtTypeNat32, type);
    // Zeroed because a failing getter does not stop the writing: the attributes are set
    // regardless, and their values have to be defined.
    double from[3] = {}, to[3] = {}, up[3] = {}, vpn[3] = {}, vpr[3] = {};
    LtNat32 projection = 0, width = 0, height = 0;
    double screenSize = 0, aspect = 0;
    status |= LiViewGetGeneral(view, from, to, up, &projection, &screenSize, vpn, vpr);
    status |= LiViewGetResolution(view, &width, &height, &aspect);
    status |= SetReals(attributes, 1, 42, from, 3);
    status |= SetReals(attributes, 2, 42, to, 3);
    status |= SetReals(attributes, 3, 43, up, 3);
    status |= SetWord(attributes, 4, LtTypeNat32, projection);
    // Written through a pointer to the single real, with n at 1, like the aspect below.
    status |= SetReals(attributes, 5, 4, &screenSize, 1);
    status |= SetReals(attributes, 6, 43, vpn, 3);
    status |= SetReals(attributes, 7, 43, vpr, 3);
    status |= SetWord(attributes, 8, LtTypeNat32, width);
    status |= SetWord(attributes, 9, LtTypeNat32, height);
    status |= SetReals(attributes, 10, 4, &aspect, 1);
    return status | RlArchiveWriterBeginElement(writer, kView, attributes);
}

void LcTagIntView::ValueFree(RlArchiveValue *record)
{
    if (record && record->value) {
        LiViewDestroy(static_cast<LtView>(record->value));
        record->value = nullptr;
    }
}

// "Matrix"

LcTagIntMatrix::LcTagIntMatrix() : LcTagIntBase(static_cast<int32_t>(kMatrix), "Matrix", 0)
{
    // The content is the only attribute: a matrix has no named parts.
    static const Declaration args[] = {{0, nullptr, 26}};
    Declare(this, args);
}

LtStatus LcTagIntMatrix::ReadEnd(LcElementFrame *element, LtStatus)
{
    if (!element)
        return 0x20000012;
    LtData *content = RlArchiveElementGetAttribute(element, 0, 1);
    // An element without content is accepted: it returns 0 and hands up no value.
    if (!content)
        return 0;
    // A matrix is exactly 16 reals: a block of any other length would be
    // read past its end by whoever takes it.
    if (content->type != 26 || content->value.arr.count != 16)
        return 2;
    // The array is taken out of the element and becomes the value itself, without a copy. That is
    // why it is freed below only when the element refuses it.
    LtData taken = RlArchiveAttributeGet(element->attributes, 0, 0) ? *content : LtData{};
    LtStatus handed =
        RlArchiveElementReturnValueAs(element, static_cast<int32_t>(kMatrix), taken.value.arr.elements);
    if (handed != 0)
        LcTagAttrValue::FreeData(taken);
    return handed;
}

LtStatus LcTagIntMatrix::Write(LcWriter *writer, void *value, LcTagAttributes *attributes)
{
    if (!writer || !value)
        return 0x40000012;
    // The void pointer carries no length, so the caller must pass 16 reals, 128 bytes. They are
    // copied, and the caller keeps its matrix.
    LtStatus status = SetArray(attributes, 0, 26, static_cast<const double *>(value), 16);
    return status | RlArchiveWriterBeginElement(writer, kMatrix, attributes);
}

// The value is a plain block of reals, not a kit object with a destroy function, so the base
// class's handling is used.
void LcTagIntMatrix::ValueFree(RlArchiveValue *record)
{
    LcTagIntBase::ValueFree(record);
}
