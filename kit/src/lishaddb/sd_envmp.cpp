// The six environment-map shaders of the render-style interface class:
// "none", the fixed and infinite cross maps, the sphere map and the fixed
// and infinite cube maps. They compute nothing: they carry the arguments
// that the environment-map service of the shading services reads (images
// or file names, and for the fixed maps a centre and a size), and each
// instance says through "interface class" that it is an environment map.
#include "lishaddb.h"
#include "limemman.h"
#include "sd_vars.h"

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace
{

constexpr LtNat32 kInterfaceClass = 0x8C0001, kEnvironmentInterface = 0x8C000A;
constexpr LtNat32 kVersion = 0x7040300;
constexpr LtNat32 kNamesTag = 0x1120;
constexpr LtStatus kNoMemory = 0x20000006, kMissing = 18;
// The dictionary that holds the shared "image" and "file name".
constexpr LtNat32 kDictionary = 1, kImageDefinition = 10062, kFileNameDefinition = 10057;
constexpr LtNat32 kInterfaceClassId = 20;
// The upper end of the size range (not in force: only the lower end is).
constexpr double kLargestSize = 1e20;

LtStatus Nothing(void *)
{
    return 0;
}

// Entry 5: a new instance is an environment map.
LtStatus MarkInterface(void *data)
{
    auto *d = static_cast<RlShaderData *>(data);
    if (!d || d->argumentCount == 0)
        return 0;
    // "interface class" is always the last argument.
    d->arguments[d->argumentCount - 1] = RlDataNat32(kEnvironmentInterface, LtTypeNat32);
    return 0;
}

LtData Function(LtFunc f)
{
    LtData d{};
    d.type = LtTypeFunc;
    d.value.func = f;
    return d;
}

LtStatus DestroyOwned(void *element, int)
{
    LtData flags{};
    auto *p = static_cast<RlParameter *>(element);
    if (p && LiParameterEnquire(p, 0, &flags) == 0 && (flags.value.n32 & kRlParamOwned))
        return LiParameterDestroy(p, 0);
    return 0;
}

// One argument of the shader's own.
LtStatus Own(std::vector<RlParameter *> &list, LtNat32 flags, const char *name, const LtData &fallback,
             LtNat32 id, RlParameter **made = nullptr)
{
    RlParameter *p = nullptr;
    const LtStatus status = LiParameterCreate(flags, fallback.type, 0, name, &fallback, kVersion, id, &p);
    if (p)
        list.push_back(p);
    if (made)
        *made = p;
    return status;
}

// A definition of the dictionary, used as it is.
LtStatus Shared(std::vector<RlParameter *> &list, LtNat32 id)
{
    RlParameter *p = nullptr;
    LiDataDictionaryFindDefinition(LiDataDictionaryGet(kDictionary), id, &p);
    if (!p)
        return kMissing;
    list.push_back(p);
    return 0;
}

// One range of sizes from 0 to 1e20 whose lower end alone is in force
// (switches 1 and 0), so a negative size is refused. A constraint that
// cannot be made leaves the size unconstrained.
LtStatus Constrain(RlParameter *size)
{
    if (!size)
        return 0;
    RlParamConstraint *c =
        LiParamConstraintCreate(LtTypeDouble, LiTypeGetDefaultConstraintType(LtTypeDouble));
    if (!c)
        return 0;
    auto *bounds = static_cast<double *>(LiAllocate(2 * sizeof(double)));
    auto *switches = static_cast<LtBoolean *>(LiAllocate(2 * sizeof(LtBoolean)));
    if (!bounds || !switches) {
        LiDeallocate(bounds);
        LiDeallocate(switches);
        LiParamConstraintDestroy(c);
        return kNoMemory;
    }
    bounds[0] = 0.0;
    bounds[1] = kLargestSize;
    switches[0] = 1;
    switches[1] = 0;
    constexpr LtNat32 kBooleanPointer = 17;
    LtData count = RlDataNat32(1), pairs = RlDataPointer(bounds), flags{};
    flags.type = kBooleanPointer;
    flags.value.ptr = switches;
    const LtData *items[] = {&count, &pairs, &flags, nullptr};
    LtStatus status = LiParamConstraintModify(c, items);
    if (status) {
        LiDeallocate(bounds);
        LiDeallocate(switches);
        LiParamConstraintDestroy(c);
        return status;
    }
    LtData held = RlDataPointer(c);
    status = LiParameterOverride(size, 4, &held);
    if (status)
        LiParamConstraintDestroy(c);
    return status;
}

enum class Layout
{
    None,
    Cross,
    Cube
};

LtStatus Construct(const char *name, Layout layout, bool fixed)
{
    LtStatus status = 0;
    std::vector<RlParameter *> made;
    LtData noImage{};
    noImage.type = LtTypeGenericPtr;
    LtData noName{};
    noName.type = LtTypeString;
    noName.value.str = "";
    // Centre and size ids: 25 and 26 for the cross map, 35 and 36 for the
    // cube map.
    LtNat32 centreId = 25;
    if (layout == Layout::Cross) {
        status |= Shared(made, kImageDefinition);
        status |= Shared(made, kFileNameDefinition);
    } else if (layout == Layout::Cube) {
        static const char *const kFaces[] = {"negative x", "positive x", "negative y",
                                             "positive y", "negative z", "positive z"};
        LtNat32 id = 23;
        for (const char *face : kFaces) {
            const std::string image = std::string(face) + " image", file = std::string(face) + " file name";
            status |= Own(made, kRlParamOwned, image.c_str(), noImage, id++);
            status |= Own(made, kRlParamOwned, file.c_str(), noName, id++);
        }
        centreId = 35;
    }
    if (fixed) {
        LtData centre{};
        centre.type = LtTypePoint;
        status |= Own(made, kRlParamOwned, "centre", centre, centreId);
        RlParameter *size = nullptr;
        status |= Own(made, kRlParamOwned, "size", RlDataReal(0.0, LtTypeDouble), centreId + 1, &size);
        if (status == 0)
            status |= Constrain(size);
    }
    status |= Own(made, kRlParamOwned | kRlParamHidden, "interface class", RlDataNat32(0, LtTypeNat32),
                  kInterfaceClassId);

    RlCollection *names = LiHistoryCreate();
    auto *record = static_cast<RlShaderNameRecord *>(LiAllocate(sizeof(RlShaderNameRecord)));
    char *copy = static_cast<char *>(LiAllocate(std::strlen(name) + 1));
    const std::string listName = std::string(name) + "_params";
    RlCollection *parameters = LiCollectionCreate(listName.c_str());
    if (!names || !record || !copy || !parameters)
        status |= kNoMemory;
    if (status == 0) {
        std::memcpy(copy, name, std::strlen(name) + 1);
        *record = RlShaderNameRecord{kNamesTag, kInterfaceClass, copy, kVersion};
        status |= LiHistoryAddElement(names, record);
        record = nullptr;
        copy = nullptr;
        status |= LiCollectionAddList(parameters, static_cast<LtNat32>(made.size()),
                                      reinterpret_cast<void **>(made.data()));
    }
    if (status == 0) {
        status = LiShaderPrototypeCreate(kInterfaceClass, names, parameters, nullptr, nullptr);
    } else {
        // Nothing was handed over: the parts go here.
        LiDeallocate(record);
        LiDeallocate(copy);
        if (names)
            LiHistoryDestroy(names, [](void *element, int) -> LtStatus {
                auto *r = static_cast<RlShaderNameRecord *>(element);
                LiDeallocate(r->name);
                LiDeallocate(r);
                return 0;
            });
        // The collection may hold some of the definitions: it lets go of
        // none of them, and the ones of the shader's own go here once.
        if (parameters)
            LiCollectionDestroy(parameters, [](void *, int) -> LtStatus { return 0; });
        for (RlParameter *p : made)
            DestroyOwned(p, 0);
        return LiShaderPrototypeCommit(status);
    }
    static const LtNat32 kDefaultFlags[8] = {0, 0, 4, 0x440023, 0, 0, 0, 0};
    if (status == 0) {
        LtData flags = RlDataPointer(kDefaultFlags);
        status |=
            LiShaderPrototypeSetArg(RlShaderPrototypeGetPending(), "RLD:default flags", nullptr, &flags);
    }
    if (status == 0) {
        const LtData nothing = Function(reinterpret_cast<LtFunc>(Nothing));
        for (LtNat32 entry : {2u, 3u, 4u, 6u})
            status |= LiShaderSetEntry(entry, &nothing);
        const LtData mark = Function(reinterpret_cast<LtFunc>(MarkInterface));
        status |= LiShaderSetEntry(5, &mark);
        const LtData none = Function(nullptr);
        for (LtNat32 entry : {11u, 13u, 14u, 15u})
            status |= LiShaderSetEntry(entry, &none);
    }
    return LiShaderPrototypeCommit(status);
}

} // namespace

LtStatus rls_none_interface(void)
{
    return Construct("none", Layout::None, false);
}

LtStatus rls_fixed_cross_map_interface(void)
{
    return Construct("fixed cross map", Layout::Cross, true);
}

LtStatus rls_infinite_cross_map_interfac(void)
{
    return Construct("infinite cross map", Layout::Cross, false);
}

LtStatus rls_sphere_map_interface(void)
{
    return Construct("sphere map", Layout::Cross, false);
}

LtStatus rls_fixed_cube_map_interface(void)
{
    return Construct("fixed cube map", Layout::Cube, true);
}

LtStatus rls_infinite_cube_map_interface(void)
{
    return Construct("infinite cube map", Layout::Cube, false);
}
