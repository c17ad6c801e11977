// The shared argument dictionary: 75 definitions, known by numbers 10001 to
// 10075, that the kit's shaders take their common arguments from, so that
// "scale", "colour" or "roughness" read and behave alike in every shader.
// The constructor builds them in table order and hands them with the names
// history to the shader database's dictionary; a second run is refused
// there and leaves the first in place.
#include "st_dict.h"
#include "limemman.h"

#include <cstring>
#include <vector>

namespace
{

// The status for any allocation or creation here that answers null; the names and the definitions
// both use it.
constexpr LtStatus kNoMemory = 0x20000006;
constexpr LtNat32 kNamesTag = 0x1120;

// The history element that names the dictionary. It owns its name, a separate allocation, so a
// record is released through FreeNameRecord and not by LiDeallocate alone.
struct NameRecord
{
    uint32_t tag;
    uint32_t classWord;
    char *name;
    uint32_t version;
};

LtStatus FreeNameRecord(void *element, int)
{
    // The name goes first, since its pointer is read out of the record.
    auto *record = static_cast<NameRecord *>(element);
    LiDeallocate(record->name);
    LiDeallocate(record);
    return 0;
}

// Destroys without looking at the flags. The shader constructor's DestroyMade releases only
// definitions that carry bit 0x1, which FlagsOf never gives, so that callback would leave these
// untouched.
LtStatus DestroyDefinition(void *element, int)
{
    return LiParameterDestroy(static_cast<RlParameter *>(element), 0);
}

// What a definition is restricted to: nothing, a range, or listed values
// (the allowed enumeration values, or one bit mask).
struct Constraint
{
    // Attach chooses by this form alone and ignores the member that does not belong to it. Listed
    // values and a mask share one form; what tells them apart is the definition's type, LtTypeEnum
    // or LtTypeBitfield in the table.
    enum Form
    {
        None,
        Range,
        Values
    } form = None;
    RlStRange range{};
    std::vector<LtNat32> values{};
};

Constraint From(double minimum)
{
    // Only the lower bound is in force. From(0) stores 0 to 1e20 with hasMaximum false, so the
    // 1e20 is a placeholder and not a limit.
    return {Constraint::Range, RlStAtLeast(minimum)};
}
Constraint Between(double minimum, double maximum)
{
    return {Constraint::Range, RlStBetween(minimum, maximum)};
}
// Not the same as kNone: this attaches a range, -1e20 to 1e20 with both bounds off, while kNone
// makes Attach do nothing.
const Constraint kOpen{Constraint::Range, kRlStOpen};
const Constraint kNone{};
Constraint OneOf(std::vector<LtNat32> values)
{
    return {Constraint::Values, {}, std::move(values)};
}
Constraint Within(LtNat32 mask)
{
    // A list of one element, the mask itself: Within(0xF) allows bits 0 to 3, so the default 8 of
    // "shadow transparency" lies inside it.
    return {Constraint::Values, {}, {mask}};
}

LtData Float(double v)
{
    return RlDataReal(v, LtTypeFloat);
}
LtData Triple(LtNat32 type, double x, double y, double z)
{
    // Zeroed first, so whatever part of the value the three components do not fill is 0.
    LtData d{};
    d.type = type;
    d.value.v[0] = x;
    d.value.v[1] = y;
    d.value.v[2] = z;
    return d;
}
LtData Colour(double r, double g, double b)
{
    return Triple(LtTypeColour, r, g, b);
}
LtData Point(double x, double y, double z)
{
    return Triple(LtTypePoint, x, y, z);
}
LtData Vector(double x, double y, double z)
{
    return Triple(LtTypeVector, x, y, z);
}
LtData Word(LtNat32 type, LtNat32 v)
{
    // The type comes first here, unlike RlDataNat32. It serves the booleans, enumerations, bit
    // masks and unsigned counts; signed integers go through Int.
    return RlDataNat32(v, type);
}
LtData Int(LtInt32 v)
{
    LtData d{};
    d.type = LtTypeInt32;
    d.value.i32 = v;
    return d;
}
LtData Text(const char *text)
{
    return RlDataText(text);
}
// The one definition without a default: its value starts as a null pointer.
LtData NoDefault()
{
    // Make reads the Null type as "no default" and passes a null pointer in place of this value,
    // so the definition's own type has to come from its type field.
    return LtData{};
}

// One row of the table. The limits are attached as constraint 4 and the second range as constraint
// 3, the same numbers the shader constructor uses for its own arguments.
struct Definition
{
    LtNat32 id;
    const char *name;
    LtNat32 type;
    LtData fallback;
    Constraint limits, second;
};

// Lengths in scene units, which the entity layer rescales between unit
// systems: 0x10 for one definition, 0x80 for four.
LtNat32 FlagsOf(LtNat32 id)
{
    // Bit 0x2 is common to all definitions and the unit bit is added to it: 0x10 | 0x2 = 0x12. A
    // shader's clone replaces the low four bits with 0x1 and keeps the rest, so a clone of 10004
    // goes from 0x82 to 0x81 and is still marked as a length.
    if (id == 10001)
        return 0x12;
    if (id == 10004 || id == 10073 || id == 10074 || id == 10075)
        return 0x82;
    return 0x2;
}

// clang-format off
const std::vector<Definition> &Table()
{
    // Built on the first call and kept. Shaders find a row by its id, so ids must stay unique,
    // while names may repeat: 10047 and 10073 are both "trunk centre" with equal values and differ
    // only in the flags FlagsOf gives them. A new length therefore needs its id added there too.
    // Each default lies within its limits but not always within the second range: "colour
    // temperature" defaults to 0, while its second range starts at 150.
    static const std::vector<Definition> table = {
        {10001, "scale", LtTypeFloat, Float(1), From(1e-06), Between(0.01, 1000)},
        {10072, "scale", LtTypeFloat, Float(1), From(1e-06), Between(0.01, 1000)},
        {10071, "aspect ratio", LtTypeFloat, Float(1), From(1e-06), Between(0.01, 1000)},
        {10058, "origin", LtTypePoint, Point(0, 0, 0), kOpen, kNone},
        {10059, "origin", LtTypePoint, Point(1, 0, 0), kOpen, kNone},
        {10060, "axis direction", LtTypeVector, Vector(0, 0, 1), kOpen, Between(-1, 1)},
        {10061, "centre point", LtTypePoint, Point(0, 0, 0), kOpen, kNone},
        {10062, "image", LtTypeGenericPtr, NoDefault(), kNone, kNone},
        {10063, "colour", LtTypeColour, Colour(1, 1, 1), From(0), Between(0, 1)},
        {10064, "colour", LtTypeColour, Colour(0, 0, 0), From(0), Between(0, 1)},
        {10057, "file name", LtTypeString, Text(""), kNone, kNone},
        {10017, "intensity", LtTypeFloat, Float(1), From(0), kNone},
        {10018, "location", LtTypePoint, Point(0, 0, 1), kOpen, kNone},
        {10019, "to", LtTypePoint, Point(0, 0, 0), kOpen, kNone},
        {10020, "colour", LtTypeColour, Colour(1, 1, 1), From(0), Between(0, 1)},
        {10021, "colour temperature", LtTypeFloat, Float(0), Between(0, 50000), Between(150, 50000)},
        {10022, "shadow resolution", LtTypeInt32, Int(256), Between(0, 8000), Between(50, 2048)},
        {10023, "shadow quality", LtTypeInt32, Int(4), Between(1, 16), Between(4, 9)},
        {10029, "shadow softness", LtTypeFloat, Float(1), Between(0.1, 20), Between(1, 4)},
        {10024, "shadows", LtTypeBoolean, Word(LtTypeBoolean, 0), kNone, kNone},
        {10025, "shadow type", LtTypeEnum, Word(LtTypeEnum, 1), OneOf({1, 2}), kNone},
        {10026, "shadow transparency", LtTypeBitfield, Word(LtTypeBitfield, 8), Within(0xF), kNone},
        {10027, "shadow acceleration", LtTypeBitfield, Word(LtTypeBitfield, 0), Within(0x1F), kNone},
        {10028, "shadow tolerance", LtTypeFloat, Float(0), Between(0, 1), Between(0, 0.1)},
        {10030, "intensity units", LtTypeEnum, Word(LtTypeEnum, 0), OneOf({0, 5, 6, 3, 4, 8}), kNone},
        {10037, "scattering", LtTypeBoolean, Word(LtTypeBoolean, 0), kNone, kNone},
        {10031, "forwards", LtTypeBoolean, Word(LtTypeBoolean, 0), kNone, kNone},
        {10032, "fall off", LtTypeEnum, Word(LtTypeEnum, 1), OneOf({1, 2, 3, 4, 5}), kNone},
        {10033, "noise factor", LtTypeFloat, Float(0), Between(0, 1), kNone},
        {10034, "min lod", LtTypeFloat, Float(0), From(0), Between(0, 0.6)},
        {10035, "max lod", LtTypeFloat, Float(1), From(0), Between(0.5, 1)},
        {10036, "error bound", LtTypeFloat, Float(1), From(0), Between(0.01, 2)},
        {10002, "up", LtTypeVector, Vector(0, 0, 1), kOpen, Between(-1, 1)},
        {10003, "up", LtTypeVector, Vector(0, 1, 0), kOpen, Between(-1, 1)},
        {10004, "grid size", LtTypeFloat, Float(0.2), From(0), Between(0, 1)},
        {10005, "roughness", LtTypeFloat, Float(0.1), From(0.0001), Between(0.001, 1)},
        {10012, "reflectance factor", LtTypeFloat, Float(0.3), From(0), Between(0, 1)},
        {10006, "ambient factor", LtTypeFloat, Float(0.1), From(0), Between(0, 1)},
        {10007, "diffuse factor", LtTypeFloat, Float(0.5), From(0), Between(0, 1)},
        {10008, "specular factor", LtTypeFloat, Float(0.5), From(0), Between(0, 1)},
        {10009, "mirror factor", LtTypeFloat, Float(0.8), From(0), Between(0, 1)},
        {10010, "transmission factor", LtTypeFloat, Float(0.9), From(0), Between(0, 1)},
        {10011, "translucency factor", LtTypeFloat, Float(1), From(0), Between(0, 1)},
        {10065, "chrome factor", LtTypeFloat, Float(0.3), From(0), Between(0, 1)},
        {10066, "environment factor", LtTypeFloat, Float(0.3), From(0), Between(0, 1)},
        {10067, "metallic layer factor", LtTypeFloat, Float(0), From(0), Between(0, 1)},
        {10013, "max world luminance", LtTypeFloat, Float(-1), kOpen, Between(-1, 100)},
        {10014, "min world luminance", LtTypeFloat, Float(-1), kOpen, Between(-1, 100)},
        {10015, "max display luminance", LtTypeFloat, Float(100), From(0), Between(1, 1000)},
        {10016, "min display luminance", LtTypeFloat, Float(1), From(0), Between(0, 100)},
        {10042, "ring fuzz in", LtTypeFloat, Float(0.3), Between(0, 1), Between(0.1, 1)},
        {10038, "ring fuzz out", LtTypeFloat, Float(0.1), Between(0, 1), Between(0.1, 1)},
        {10039, "ring width", LtTypeFloat, Float(0.4), Between(0, 1), Between(0.1, 0.6)},
        {10040, "ring fuzz grain", LtTypeFloat, Float(0.2), From(0), Between(0, 0.5)},
        {10041, "ring colour", LtTypeColour, Colour(0.3, 0.18, 0.06), From(0), Between(0, 1)},
        {10043, "gnarl", LtTypeFloat, Float(0.2), From(0), Between(0, 2)},
        {10044, "grain", LtTypeFloat, Float(0.4), From(0), Between(0, 2)},
        {10045, "grain colour", LtTypeColour, Colour(0.1, 0.06, 0.03), From(0), Between(0, 1)},
        {10046, "wood colour", LtTypeColour, Colour(0.67, 0.44, 0.28), From(0), Between(0, 1)},
        {10047, "trunk centre", LtTypePoint, Point(0, 0, 0), kOpen, kNone},
        {10073, "trunk centre", LtTypePoint, Point(0, 0, 0), kOpen, kNone},
        {10048, "trunk direction", LtTypeVector, Vector(1, 0, 0), kOpen, Between(-1, 1)},
        {10049, "plank length", LtTypeFloat, Float(0.6), From(0.0001), Between(0.3, 1)},
        {10050, "plank width", LtTypeFloat, Float(0.3), From(0.0001), Between(0.0001, 1)},
        {10074, "plank length", LtTypeFloat, Float(0.6), From(0.0001), Between(0.3, 1)},
        {10075, "plank width", LtTypeFloat, Float(0.3), From(0.0001), Between(0.0001, 1)},
        {10051, "plank variation", LtTypeFloat, Float(0), Between(0, 1), Between(0, 0.5)},
        {10052, "replication type", LtTypeEnum, Word(LtTypeEnum, 3), OneOf({1, 2, 3, 4}), kNone},
        {10053, "strips", LtTypeNat32, Word(LtTypeNat32, 1), Between(1, 10), Between(1, 4)},
        {10054, "offset", LtTypeFloat, Float(0), Between(0, 1), Between(0, 0.5)},
        {10055, "groove width", LtTypeFloat, Float(0.004), Between(0, 0.5), Between(0, 0.02)},
        {10056, "groove colour", LtTypeColour, Colour(0.05, 0.05, 0), From(0), Between(0, 1)},
        {10068, "grain scale", LtTypeFloat, Float(0.05), From(1e-06), Between(0.1, 2)},
        {10069, "pattern scale", LtTypeFloat, Float(0.01), From(1e-06), kNone},
        {10070, "object colours", LtTypeBoolean, Word(LtTypeBoolean, 0), kNone, kNone},
    };
    return table;
}
// clang-format on

LtStatus Attach(RlParameter *p, LtNat32 kind, const Constraint &c)
{
    // A definition with no constraint counts as success, so Make can call this for both
    // constraints of every row.
    switch (c.form) {
    case Constraint::Range:
        return RlStAttachRange(p, kind, c.range);
    case Constraint::Values:
        return RlStAttachValues(p, kind, c.values);
    default:
        return 0;
    }
}

// Creates one definition and attaches its constraints. All carry version kRlVersion60, which
// decides how shaders take them: a Dictionary argument asking for that version or an older one
// shares the definition, and one asking for a newer version gets a clone.
LtStatus Make(const Definition &d, RlParameter **out)
{
    LtStatus status =
        LiParameterCreate(FlagsOf(d.id), d.type, 0, d.name,
                          d.fallback.type == LtTypeNull ? nullptr : &d.fallback, kRlVersion60, d.id, out);
    if (status)
        return status;
    // If a constraint fails, the definition still stands in *out with a nonzero status, and the
    // caller releases it with the others.
    status |= Attach(*out, 4, d.limits);
    status |= Attach(*out, 3, d.second);
    return status;
}

} // namespace

// Names and definitions are built independently, each with its own status, and offered to the
// dictionary only when both are 0. On every path that does not hand them over, the tail of the
// function releases whatever was built.
LtStatus rls_shader_arguments_dictionary(void)
{
    // Step 1: the names record, class word 1.
    LtStatus names = 0;
    RlCollection *history = nullptr;
    auto *record = static_cast<NameRecord *>(LiAllocate(sizeof(NameRecord)));
    char *name = static_cast<char *>(LiAllocate(sizeof "shader arguments"));
    // The history is created last, only once both allocations succeeded. In the failure branch it
    // is therefore still null, and the release at the end skips it.
    if (!record || !name || !(history = LiHistoryCreate())) {
        LiDeallocate(record);
        LiDeallocate(name);
        names = kNoMemory;
    } else {
        // sizeof a literal counts its terminating zero, so the copy is a complete string.
        std::memcpy(name, "shader arguments", sizeof "shader arguments");
        *record = NameRecord{kNamesTag, 1, name, kRlVersion60};
        // A record the history did not accept is freed here; the history itself stays and is
        // destroyed at the end.
        if ((names = LiHistoryAddElement(history, record)))
            FreeNameRecord(record, 0);
    }
    // Steps 2 and 3: the definitions and their list.
    const std::vector<Definition> &table = Table();
    // Starts as null pointers so that the release loop can pass over rows that were never created.
    std::vector<RlParameter *> made(table.size(), nullptr);
    LtStatus definitions = 0;
    // Goes on after a failure and merges the statuses with OR. Two different codes can merge into
    // a value that is neither, so a nonzero result says that something failed, not reliably what.
    for (size_t i = 0; i < table.size(); ++i)
        definitions |= Make(table[i], &made[i]);
    RlCollection *list = nullptr;
    // A list is made only from a complete set; one failed row means no list, and the definitions
    // are then released one by one.
    if (definitions == 0) {
        if (!(list = LiCollectionCreate("shader arguments_params")))
            definitions = kNoMemory;
        else
            definitions |= LiCollectionAddList(list, static_cast<LtNat32>(made.size()),
                                               reinterpret_cast<void **>(made.data()));
    }
    LtStatus status = names | definitions;
    // Step 4: the dictionary takes both. One that holds a head already
    // refuses them before taking anything, and they are released here.
    RlDataDictionary *dictionary = LiDataDictionaryGet(kRlSuperLiteDictionary);
    // Only the status 0x20000102 leads on to the release below. Every other answer, success
    // included, returns at once, because history and list are then no longer this function's to
    // destroy.
    if (status == 0 && dictionary) {
        status = LiDataDictionaryAdd(dictionary, history, list, nullptr);
        if (status != 0x20000102)
            return status;
    } else if (status == 0) {
        // No dictionary answered to kRlSuperLiteDictionary. The nonzero status is reported, and
        // history and list are released below.
        status = 18;
    }
    // Either the list releases the definitions through its callback or the loop does, never both,
    // since that would destroy each definition twice.
    if (list)
        LiCollectionDestroy(list, DestroyDefinition);
    else
        for (RlParameter *p : made)
            if (p)
                LiParameterDestroy(p, 0);
    // Frees the record and its name along with the history.
    if (history)
        LiHistoryDestroy(history, FreeNameRecord);
    return status;
}
