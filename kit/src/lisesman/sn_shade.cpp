// Shader duplication with owned argument data, destruction with that data,
// equality, the shader data object and the debug listing.
#include "sn_shade.h"

#include "liobject.h"
#include "sn_api.h"
#include "sn_notfy.h"
#include "sn_vars.h"

#include <cstring>

namespace
{

constexpr LtNat32 kLightClass = 0x50008;
constexpr LtNat32 kBadArgument = 0x20000012;
// The shader database's switches that copies turn off while they set
// arguments.
constexpr LtNat32 kCopySwitchArgs = 0x9B0004, kCopySwitchReplace = 0x9B0005;
// The pro-shader module's photometric copy and free callbacks.
constexpr LtNat32 kPhotometricCopy = 0x4C0011, kPhotometricFree = 0x4C000C;
// The argument query that reads a value.
constexpr LtNat32 kQueryValue = 0x170002;

typedef void *(*PhotometricCopyFunc)(void *data);
typedef void (*PhotometricFreeFunc)(void *data);

// Which owned data a shader holds.
enum class Owner
{
    None,
    Sun,
    Goniometric
};

Owner OwnerByName(LtShader shader)
{
    LtNat32 c = 0, count = 0;
    const char *name = nullptr;
    const char *const *names = nullptr;
    if (!LiShaderEnquire || LiShaderEnquire(shader, &c, &name, &count, &names) != 0 || c != kLightClass ||
        !name)
        return Owner::None;
    if (std::strcmp(name, "sun") == 0)
        return Owner::Sun;
    if (std::strcmp(name, "goniometric") == 0)
        return Owner::Goniometric;
    return Owner::None;
}

Owner OwnerByIndex(LtNat32 index)
{
    return index == kRlShidxSun           ? Owner::Sun
           : index == kRlShidxGoniometric ? Owner::Goniometric
                                          : Owner::None;
}

void *PointerArg(LtShader shader, const char *name)
{
    LtData d{};
    if (LiShaderGetArg(shader, name, &d) != 0 || d.type != LtTypeGenericPtr)
        return nullptr;
    return d.value.ptr;
}

LtStatus SetPointerArg(LtShader shader, const char *name, void *pointer)
{
    LtData d{};
    d.type = LtTypeGenericPtr;
    d.value.ptr = pointer;
    return LiShaderSetArg(shader, name, &d);
}

// True when the goniometric shader owns its data ("free" is false).
bool OwnsPhotometricData(LtShader shader)
{
    LtData d{};
    return LiShaderGetArg(shader, "free", &d) == 0 && d.value.n32 == 0;
}

PhotometricFreeFunc PhotometricFreeHook()
{
    return reinterpret_cast<PhotometricFreeFunc>(LiCallBackGet(kPhotometricFree));
}

// Frees the data the shader owns and clears the arguments that held it.
void FreeOwnedData(LtShader shader, Owner owner)
{
    if (owner == Owner::Sun) {
        if (auto *time = static_cast<LtTimeDate *>(PointerArg(shader, "time"))) {
            SetPointerArg(shader, "time", nullptr);
            LiTimeDateDestroy(time);
        }
        if (auto sky = static_cast<LtSkyType>(PointerArg(shader, "sky type"))) {
            SetPointerArg(shader, "sky type", nullptr);
            if (LiSkyTypeDestroy)
                LiSkyTypeDestroy(sky);
        }
    } else if (owner == Owner::Goniometric && OwnsPhotometricData(shader)) {
        void *data = PointerArg(shader, "data");
        PhotometricFreeFunc release = PhotometricFreeHook();
        if (data && release) {
            SetPointerArg(shader, "data", nullptr);
            release(data);
        }
    }
}

// A boolean control of the shader database switched off for a copy and
// put back to what it was, only when reading and setting it succeeded.
class SwitchOff
{
public:
    explicit SwitchOff(LtNat32 code) : m_code(code)
    {
        LtData off{};
        off.type = LtTypeBoolean;
        m_saved = LiControlGet(code, &m_before) == 0 && LiControlSet(code, &off) == 0;
    }
    ~SwitchOff()
    {
        if (m_saved)
            LiControlSet(m_code, &m_before);
    }
    SwitchOff(const SwitchOff &) = delete;
    SwitchOff &operator=(const SwitchOff &) = delete;

private:
    LtNat32 m_code;
    LtData m_before{};
    bool m_saved = false;
};

// Sets a copy of the source's owned object made by copy on the target; a
// copy that cannot be set is freed again.
template <typename T, typename Copy, typename Free>
LtStatus CopyOwned(LtShader target, LtShader source, const char *name, Copy copy, Free release)
{
    auto *object = static_cast<T *>(PointerArg(source, name));
    if (!object)
        return 0;
    T *duplicate = copy(object);
    if (!duplicate)
        return 0x20000006;
    LtStatus status = SetPointerArg(target, name, duplicate);
    if (status & 2)
        release(duplicate);
    return status;
}

LtStatus CopyOwnedData(LtShader target, LtShader source)
{
    LtStatus status = 0;
    switch (OwnerByName(source)) {
    case Owner::Sun:
        status |= CopyOwned<LtTimeDate>(target, source, "time", LiTimeDateCopy, LiTimeDateDestroy);
        status |= CopyOwned<_LtSkyType>(
            target, source, "sky type",
            [](LtSkyType s) { return RlSkyTypeCopy ? RlSkyTypeCopy(s) : nullptr; },
            [](LtSkyType s) {
                if (LiSkyTypeDestroy)
                    LiSkyTypeDestroy(s);
            });
        break;
    case Owner::Goniometric: {
        void *data = PointerArg(source, "data");
        if (!data || !OwnsPhotometricData(source))
            break;
        auto copy = reinterpret_cast<PhotometricCopyFunc>(LiCallBackGet(kPhotometricCopy));
        void *duplicate = copy ? copy(data) : nullptr;
        status |= SetPointerArg(target, "data", duplicate);
        if ((status & 2) && duplicate)
            if (PhotometricFreeFunc release = PhotometricFreeHook())
                release(duplicate);
        break;
    }
    case Owner::None:
        break;
    }
    return status;
}

// Arguments of the target that still share the source's owned objects are
// cleared, so that freeing a failed copy leaves the source whole.
void DropSharedData(LtShader target, LtShader source)
{
    for (const char *name : {"time", "sky type", "data"}) {
        void *held = PointerArg(target, name);
        if (held && held == PointerArg(source, name))
            SetPointerArg(target, name, nullptr);
    }
}

// Steps 2 to 6 of a duplicate: prototype, argument values and owned data.
LtStatus CopyArguments(LtShader target, LtShader source)
{
    if (!target || !source || !LiShaderEnquire || !LiShaderGetArg || !LiShaderSetArg)
        return kBadArgument;
    SwitchOff replaceSwitch(kCopySwitchReplace);
    LtNat32 c = 0, count = 0;
    const char *name = nullptr;
    const char *const *names = nullptr;
    LtStatus status = LiShaderEnquire(source, &c, &name, &count, &names);
    if (status & 2)
        return status;
    status |= LiShaderReplace ? LiShaderReplace(target, name) : 2;
    if (status & 2)
        return status;
    SwitchOff argsSwitch(kCopySwitchArgs);
    for (LtNat32 i = 0; i < count && names; ++i) {
        LtData value{};
        LtStatus got = LiShaderGetArg(source, names[i], &value);
        status |= got;
        if (!(got & 2))
            status |= LiShaderSetArg(target, names[i], &value);
    }
    if (!(status & 2))
        status |= CopyOwnedData(target, source);
    return status;
}

// The shader's index entry number, 0 when it has none.
LtNat32 EntryOf(LtShader shader)
{
    return RlShaderGetIndex(shader) & 0xFFFF;
}

const char *Label(LtNat32 index)
{
    const char *label = RlShaderIndexGetString ? RlShaderIndexGetString(index) : nullptr;
    return label ? label : "";
}

// The label of a shader class: class entries are numbered by the class's
// low bits (colour 1 to light 8).
const char *ClassLabel(LtShader shader)
{
    LtNat32 c = 0, count = 0;
    const char *name = nullptr;
    const char *const *names = nullptr;
    if (!LiShaderEnquire || LiShaderEnquire(shader, &c, &name, &count, &names) != 0)
        return "";
    return Label(c & 0xFFFF);
}

} // namespace

LtShader RlShaderDuplicate(LtShader shader)
{
    LtShader copy = shader && LiShaderCopy ? LiShaderCopy(shader) : nullptr;
    if (!copy)
        return nullptr;
    if (CopyArguments(copy, shader) & 2) {
        DropSharedData(copy, shader);
        RlShaderDestroyWithData(copy);
        return nullptr;
    }
    return copy;
}

LtStatus RlShaderCopyInto(LtShader shader, LtShader source)
{
    if (!shader || !source)
        return kBadArgument;
    if (shader == source)
        return 0;
    // What the shader owned is replaced by the source's copies; freed here
    // it would otherwise be lost. Objects it shares with the source are the
    // source's and stay.
    DropSharedData(shader, source);
    FreeOwnedData(shader, OwnerByName(shader));
    LtStatus status = CopyArguments(shader, source);
    if (status & 2)
        DropSharedData(shader, source);
    return status;
}

LtStatus RlShaderDestroyWithData(LtShader shader)
{
    if (!shader)
        return kBadArgument;
    const LtNat32 index = EntryOf(shader);
    // A shader without an enabled entry is still destroyed (its data found
    // by class and name) so that it does not leak; the answer reports the
    // missing entry.
    FreeOwnedData(shader, index ? OwnerByIndex(index) : OwnerByName(shader));
    LtStatus status = LiShaderDestroy ? LiShaderDestroy(shader) : 2;
    return index ? status : status | kBadArgument;
}

int RlShaderEqual(LtShader a, LtShader b)
{
    if (a == b)
        return 1;
    if (!a || !b || !LiShaderCompare)
        return 0;
    LtNat32 difference = 0;
    if (LiShaderCompare(a, b, &difference, nullptr) & 2)
        return 0;
    return difference == 0;
}

LtStatus RlShaderWriteDataObject(LtShader shader, RlObjectStream *stream)
{
    return LiDataObjectWrite(kRlShaderDataObject, &shader, stream);
}

LtStatus RlShaderReadDataObject(LtShader *shader, RlObjectStream *stream)
{
    if (!shader)
        return kBadArgument;
    *shader = nullptr;
    return LiDataObjectRead(kRlShaderDataObject, shader, stream);
}

LtStatus RlShaderDebugPrint(void *context, LtShader shader, LtNat32 flags)
{
    if (!shader) {
        RlSessionTrace(context, "NULL\n");
        return 0;
    }
    const LtNat32 index = EntryOf(shader);
    if (!index)
        return kBadArgument;
    if (flags & kRlShaderListLabels)
        RlSessionTrace(context, "\"%s:%s\"", ClassLabel(shader), Label(index));
    if (!(flags & kRlShaderListArguments))
        return 0;
    LtNat32 c = 0, entryFlags = 0, count = 0;
    const uint16_t *arguments = nullptr;
    if (!RlShaderEnquireByIndex || (RlShaderEnquireByIndex(index, &c, &entryFlags, &count, &arguments) & 2))
        count = 0;
    RlSessionTrace(context, "Shader (0x%p) Class: \"%s\" Name: %s Args: %d\n", static_cast<void *>(shader),
                   ClassLabel(shader), Label(index), static_cast<int>(count));
    for (LtNat32 i = 0; i < count && arguments; ++i) {
        LtData value{};
        if (RlShaderQueryArgByIndex)
            RlShaderQueryArgByIndex(shader, arguments[i], kQueryValue, 0, &value);
        RlSessionTrace(context, "   %2d: %16s ", static_cast<int>(i), Label(arguments[i]));
        RlDebugPrintDataValue(context, &value);
        RlSessionTrace(context, "\n");
    }
    return 0;
}
