// The session manager's public constructors and shader-index calls. Each
// wrapper takes the session function lock of its own code, checks its
// arguments, calls the body and ends the lock on every path; a refused
// entry runs no body and answers none, 0 or 0x40000082.

#include "sn_api.h"

#include "liitface.h"
#include "sn_emask.h"
#include "sn_entty.h"
#include "sn_evars.h"
#include "sn_msgs.h"
#include "sn_sess.h"
#include "sn_strng.h"
#include "sn_updat.h"
#include "sn_utils.h"
#include "sn_vars.h"
#include "sn_view.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace
{

constexpr LtStatus kBadArgument = 0x20000012;
constexpr LtStatus kRefusedStatus = 0x40000082;

bool IsMaterialClass(LtNat32 c)
{
    return c >= kRlShaderColour && c <= kRlShaderDisplacement;
}

// The class an index number stands for: the class of the shader it makes,
// which is made only to read its class and destroyed again.
LtNat32 IndexClass(LtNat32 index)
{
    LtShader probe = RlShaderCreateByIndex(0, index);
    if (!probe)
        return 0;
    LtNat32 c = RlSessionShaderGetClass(probe, nullptr, nullptr);
    if (LiShaderDestroy)
        LiShaderDestroy(probe);
    return c;
}

void DestroyShader(LtShader shader)
{
    if (shader && LiShaderDestroy)
        LiShaderDestroy(shader);
}

bool SetReal(LtShader shader, const char *name, double value)
{
    LtData d{};
    d.type = LtTypeFloat;
    d.value.d = value;
    return LiShaderSetArg && LiShaderSetArg(shader, name, &d) == 0;
}

bool SetColour(LtShader shader, const char *name, double r, double g, double b)
{
    LtData d{};
    d.type = LtTypeColour;
    d.value.v[0] = r;
    d.value.v[1] = g;
    d.value.v[2] = b;
    return LiShaderSetArg && LiShaderSetArg(shader, name, &d) == 0;
}

struct PresetReal
{
    const char *name;
    double value;
};

// One shader of a preset: class, index number and real arguments.
struct PresetShader
{
    LtNat32 shaderClass;
    LtNat32 index;
    PresetReal reals[5];
    bool whiteSpecular;
};

// Makes the shader, sets its arguments, sets it on the material and drops
// the local handle (the material keeps its own reference).
bool AddPresetShader(LtMaterial material, const PresetShader &s)
{
    LtShader shader = RlShaderCreateByIndex(s.shaderClass, s.index);
    if (!shader)
        return false;
    bool ok = true;
    for (const PresetReal &r : s.reals)
        if (r.name)
            ok = SetReal(shader, r.name, r.value) && ok;
    if (s.whiteSpecular)
        ok = SetColour(shader, "specular colour", 1, 1, 1) && ok;
    ok = LiMaterialSetShader && LiMaterialSetShader(material, shader) == 0 && ok;
    DestroyShader(shader);
    return ok;
}

// What a constructor's body does with the shader it is given (see the
// ownership rule in sn_api.h).
enum class Body
{
    Takes,  // the entity owns it; a failing body destroys it
    Copies, // the body keeps a copy; the given shader stays with its owner
};

// The nested constructor step of LiEntityCreateShader and the constructors
// over one shader argument: the constructor's own lock, its class's shader
// rule and its body. A shader made here from an index number goes to a
// taking body; after a copying body it is destroyed here.
LtEntity CreateNested(LtNat32 code, const char *name, LtShader shader, LtNat32 shaderClass,
                      LtNat32 interfaceClass, LtEntity (*body)(const char *, LtShader), Body kind)
{
    RlSessionFuncScope lock(code);
    if (!lock || !body)
        return nullptr;
    bool made = false;
    LtShader checked = RlSessionShaderFromArgument(shader, shaderClass, interfaceClass, &made);
    if (!checked)
        return nullptr;
    LtEntity entity = body(name, checked);
    if (made && kind == Body::Copies)
        DestroyShader(checked);
    return entity;
}

} // namespace

bool RlSessionShaderArgumentIsIndex(LtShader value)
{
    uintptr_t v = reinterpret_cast<uintptr_t>(value);
    return v != 0 && v < kRlShaderFirstHandle;
}

LtShader RlSessionShaderFromArgument(LtShader value, LtNat32 shaderClass, LtNat32 interfaceClass, bool *made)
{
    if (made)
        *made = false;
    if (!value)
        return nullptr;
    LtShader shader = value;
    bool own = false;
    if (RlSessionShaderArgumentIsIndex(value)) {
        LtNat32 index = static_cast<LtNat32>(reinterpret_cast<uintptr_t>(value));
        LtNat32 makeClass = shaderClass;
        if (shaderClass == kRlShaderMaterialAny) {
            if (!IsMaterialClass(IndexClass(index)))
                return nullptr;
            makeClass = 0;
        }
        shader = RlShaderCreateByIndex(makeClass, index);
        if (!shader)
            return nullptr;
        own = true;
    } else {
        LtNat32 c = RlSessionShaderGetClass(shader, nullptr, nullptr);
        bool fits = shaderClass == kRlShaderMaterialAny ? IsMaterialClass(c) : c == shaderClass;
        if (!fits)
            return nullptr;
    }
    if (shaderClass == kRlShaderInterface && LiInterfaceGetClass(shader) != interfaceClass) {
        if (own)
            DestroyShader(shader);
        return nullptr;
    }
    if (made)
        *made = own;
    return shader;
}

LtMaterial RlSessionMaterialPreset(LtNat32 preset)
{
    if (preset < 1 || preset > 7 || !LiMaterialCreate)
        return nullptr;
    LtMaterial material = LiMaterialCreate();
    if (!material)
        return nullptr;
    static const PresetShader kMatte = {
        kRlShaderReflectance, 28, {{"ambient factor", 0.5}, {"diffuse factor", 0.75}}, false};
    static const PresetShader kPresets[8][2] = {
        {},
        {kMatte},
        {{kRlShaderReflectance,
          41,
          {{"ambient factor", 0.5}, {"diffuse factor", 0.85}, {"specular factor", 0.5}, {"roughness", 0.025}},
          true}},
        {{kRlShaderReflectance,
          381,
          {{"ambient factor", 0.1},
           {"diffuse factor", 0.1},
           {"specular factor", 0.8},
           {"mirror factor", 0.8},
           {"roughness", 0.0625}},
          false}},
        {kMatte, {kRlShaderTransparency, 888, {{"coverage", 0.5}}, false}},
        {{kRlShaderReflectance,
          31,
          {{"ambient factor", 1.0}, {"specular factor", 0.6}, {"roughness", 0.1}},
          false}},
        {{kRlShaderColour, 25, {}, false}, {kRlShaderTextureSpace, 1209, {}, false}},
        {{kRlShaderReflectance, 27, {}, false}},
    };
    // Every preset starts from a white colour shader.
    bool ok = false;
    if (LtShader white = RlShaderCreateByIndex(kRlShaderColour, 20)) {
        ok = SetColour(white, "colour", 1, 1, 1) && LiMaterialSetShader &&
             LiMaterialSetShader(material, white) == 0;
        DestroyShader(white);
    }
    for (const PresetShader &s : kPresets[preset])
        if (ok && s.shaderClass)
            ok = AddPresetShader(material, s);
    if (!ok) {
        if (LiMaterialDestroy)
            LiMaterialDestroy(material);
        return nullptr;
    }
    return material;
}

LtEntity LiEntityCreateShader(const char *name, LtShader shader)
{
    RlSessionFuncScope lock(0x17030D);
    if (!lock || !shader)
        return nullptr;
    bool made = false;
    if (LtShader material = RlSessionShaderFromArgument(shader, kRlShaderMaterialAny, 0, &made)) {
        // The shader entity takes the shader it is given, on failure too.
        return RlShaderEntityCreate(name, material);
    }
    // Index numbers are accepted only for the four material classes.
    if (RlSessionShaderArgumentIsIndex(shader))
        return nullptr;
    switch (RlSessionShaderGetClass(shader, nullptr, nullptr)) {
    case kRlShaderBackground:
        return CreateNested(0x170314, name, shader, kRlShaderBackground, 0, RlBackgroundEntityCreate,
                            Body::Copies);
    case kRlShaderForeground:
        return CreateNested(0x170313, name, shader, kRlShaderForeground, 0, RlForegroundEntityCreate,
                            Body::Copies);
    case kRlShaderLight:
        return CreateNested(0x170305, name, shader, kRlShaderLight, 0, RlLightEntityCreate, Body::Takes);
    case kRlShaderTextureSpace:
        return CreateNested(0x17030C, name, shader, kRlShaderTextureSpace, 0, RlTextureSpaceEntityCreate,
                            Body::Copies);
    default:
        break;
    }
    LtNat32 interfaceClass = LiInterfaceGetClass(shader);
    if (interfaceClass == kRlInterfaceRenderStyle)
        return CreateNested(0x170312, name, shader, kRlShaderInterface, interfaceClass,
                            RlRenderStyleEntityCreate, Body::Copies);
    if (interfaceClass == kRlInterfaceRadiosityRef)
        return CreateNested(0x170311, name, shader, kRlShaderInterface, interfaceClass,
                            RlRadiosityRefEntityCreate, Body::Takes);
    LtNat32 capabilities = 0;
    if (interfaceClass == kRlInterfaceRadiosityControl &&
        LiInterfaceGetCapabilities(shader, &capabilities) == 0 && (capabilities & 0x1))
        return CreateNested(0x170315, name, shader, kRlShaderInterface, interfaceClass,
                            RlRadiosityControlEntityCreate, Body::Takes);
    return nullptr;
}

LtEntity LiEntityCreateMaterial(const char *name, LtMaterial material)
{
    RlSessionFuncScope lock(0x170301);
    if (!lock)
        return nullptr;
    uintptr_t value = reinterpret_cast<uintptr_t>(material);
    if (value == 0 || value > 7)
        return RlMaterialEntityCreate(name, material);
    LtNat32 preset = static_cast<LtNat32>(value);
    LtMaterial made = RlSessionMaterialPreset(preset);
    if (!made)
        return nullptr;
    // Without a name of its own the material is named after the preset's
    // message, so that it shows in the user's language.
    char reference[32] = {};
    const char *useName = name;
    if (RlSessionStringOps()->is_empty(name))
        useName = RlMessageIdToName(1, 899 + preset, reference) == 0 ? reference : nullptr;
    LtEntity entity = RlMaterialEntityCreate(useName, made);
    if (LiMaterialDestroy)
        LiMaterialDestroy(made);
    return entity;
}

LtEntity LiEntityCreateLight(const char *name, LtShader shader)
{
    return CreateNested(0x170305, name, shader, kRlShaderLight, 0, RlLightEntityCreate, Body::Takes);
}

LtEntity LiEntityCreateForeground(const char *name, LtShader shader)
{
    return CreateNested(0x170313, name, shader, kRlShaderForeground, 0, RlForegroundEntityCreate,
                        Body::Copies);
}

LtEntity LiEntityCreateBackground(const char *name, LtShader shader)
{
    return CreateNested(0x170314, name, shader, kRlShaderBackground, 0, RlBackgroundEntityCreate,
                        Body::Copies);
}

LtEntity LiEntityCreateLightStudio(const char *name)
{
    RlSessionFuncScope lock(0x170304);
    return lock ? RlLightStudioEntityCreate(name) : nullptr;
}

LtEntity LiEntityCreateScene(const char *name)
{
    RlSessionFuncScope lock(0x170306);
    return lock ? RlSceneEntityCreate(name) : nullptr;
}

LtShader LiShaderCreateByIndex(LtNat32 shaderClass, LtNat32 index)
{
    RlSessionFuncScope lock(0x170502);
    if (!lock || (index & 0xFFFF) == 0)
        return nullptr;
    return RlShaderCreateByIndex(shaderClass, index & 0xFFFF);
}

LtNat32 LiShaderGetIndex(LtShader shader)
{
    RlSessionFuncScope lock(0x170505);
    if (!lock || !shader)
        return 0;
    return RlShaderGetIndex(shader) & 0xFFFF;
}

LtEntity LiEntityRefGetEntity(LtEntityRef cell)
{
    return cell ? cell->entity : nullptr;
}

LtEntityRef LiEntityRefGetNext(LtEntityRef cell)
{
    return cell ? cell->next : nullptr;
}

// Cells belong to the list that made them; callers may read them but not
// change them.
LtStatus LiEntityRefSetEntity(LtEntityRef, LtEntity)
{
    return kBadArgument;
}

LtStatus LiEntityRefSetNext(LtEntityRef, LtEntityRef)
{
    return kBadArgument;
}

LtEntity LiEntityCreateRenderStyle(const char *name, LtShader shader)
{
    return CreateNested(0x170312, name, shader, kRlShaderInterface, kRlInterfaceRenderStyle,
                        RlRenderStyleEntityCreate, Body::Copies);
}

LtEntity LiEntityCreateEnvironment(const char *name, LtShader shader)
{
    return CreateNested(0x17030F, name, shader, kRlShaderInterface, kRlInterfaceEnvironment,
                        RlEnvironmentEntityCreate, Body::Takes);
}

LtEntity LiEntityCreateRadiosityRef(const char *name, LtShader shader)
{
    return CreateNested(0x170311, name, shader, kRlShaderInterface, kRlInterfaceRadiosityRef,
                        RlRadiosityRefEntityCreate, Body::Takes);
}

LtEntity LiEntityCreateRadiosityControl(const char *name, LtShader shader)
{
    return CreateNested(0x170315, name, shader, kRlShaderInterface, kRlInterfaceRadiosityControl,
                        RlRadiosityControlEntityCreate, Body::Takes);
}

LtEntity LiEntityCreateRPCObject(void *first, LtShader shader)
{
    RlSessionFuncScope lock(0x170317);
    if (!lock)
        return nullptr;
    // The body copies the shader, so one made here is destroyed here.
    bool made = false;
    LtShader checked = RlSessionShaderFromArgument(shader, kRlShaderInterface, kRlInterfaceRPCObject, &made);
    if (!checked)
        return nullptr;
    LtEntity entity = RlRpcObjectEntityCreate(static_cast<const char *>(first), checked);
    if (made)
        DestroyShader(checked);
    return entity;
}

LtEntity LiEntityCreateTextureSpace(const char *name, LtShader shader)
{
    if (shader)
        return CreateNested(0x17030C, name, shader, kRlShaderTextureSpace, 0, RlTextureSpaceEntityCreate,
                            Body::Copies);
    // Without a shader the entity takes a copy of the session's default
    // texture space.
    RlSessionFuncScope lock(0x17030C);
    if (!lock)
        return nullptr;
    LtShader fallback = RlTextureSpaceDefaultShader();
    LtShader copy = fallback && LiShaderCopy ? LiShaderCopy(fallback) : nullptr;
    if (!copy)
        return nullptr;
    LtEntity entity = RlTextureSpaceEntityCreate(name, copy);
    DestroyShader(copy);
    return entity;
}

LtEntity LiEntityCreateDecal(const char *name, LtEntity first, LtEntity second, LtEntity third,
                             LtEntity fourth)
{
    RlSessionFuncScope lock(0x170310);
    if (!lock)
        return nullptr;
    // Each part given must be of its place's kind: two materials, a shader
    // and a texture space.
    const LtEntity parts[4] = {first, second, third, fourth};
    const LtNat32 kinds[4] = {0x10042, 0x10042, 0x10041, 0x10043};
    for (int i = 0; i < 4; ++i) {
        LtData probe{};
        if (parts[i] && RlEntityGetVariable(parts[i], kinds[i], &probe) != 0)
            return nullptr;
    }
    return RlDecalEntityCreate(name, first, second, third, fourth);
}

LtEntity LiEntityCreateScenery(const char *name, void *second)
{
    RlSessionFuncScope lock(0x170307);
    return lock ? RlSceneryEntityCreate(name, second) : nullptr;
}

LtEntity LiEntityCreateScheme(const char *name, void *second, void *third)
{
    RlSessionFuncScope lock(0x170316);
    return lock ? RlSchemeEntityCreate(name, second, third) : nullptr;
}

LtEntity LiEntityCreateDirectory(const char *name, _LtEntityMask *mask)
{
    RlSessionFuncScope lock(0x170308);
    return lock ? RlDirectoryEntityCreate(name, mask) : nullptr;
}

LtEntity LiEntityCreateReference(const char *name, LtEntity target)
{
    RlSessionFuncScope lock(0x170309);
    if (!lock || !target)
        return nullptr;
    return RlReferenceEntityCreate(name, nullptr, target);
}

LtEntity LiEntityCreatePlugIn(const char *name, void *plugIn, void *third)
{
    RlSessionFuncScope lock(0x170319);
    if (!lock || !plugIn)
        return nullptr;
    return RlPlugInEntityCreate(name, plugIn, third);
}

LtEntity LiEntityCreateArchive(const char *name, const char *fileName, void *third)
{
    RlSessionFuncScope lock(0x170302);
    if (!lock)
        return nullptr;
    const RlStringOps *ops = RlSessionStringOps();
    if (ops->is_empty(name))
        name = nullptr;
    if (ops->is_empty(fileName))
        fileName = nullptr;
    if (!fileName && !third)
        return nullptr;
    return RlArchiveEntityCreate(name, fileName, third);
}

namespace
{

// Type 3: the cells form a ring through their first word back to the first
// cell, each with a second word. The walk stops after as many steps as a
// list can hold, so a chain that loops without coming back ends.
bool RingIsWhole(LtPrimitiveCell *cells)
{
    constexpr int kMaxCells = 1 << 20;
    LtPrimitiveCell *cell = cells;
    for (int i = 0; i < kMaxCells; ++i) {
        if (!cell || !cell->second)
            return false;
        cell = static_cast<LtPrimitiveCell *>(cell->first);
        if (cell == cells)
            return true;
    }
    return false;
}

// Type 4: every cell reached through the second word has a first word.
bool ChainIsWhole(LtPrimitiveCell *cells)
{
    constexpr int kMaxCells = 1 << 20;
    LtPrimitiveCell *cell = cells;
    for (int i = 0; cell && i < kMaxCells; ++i) {
        if (!cell->first)
            return false;
        cell = static_cast<LtPrimitiveCell *>(cell->second);
    }
    return !cell;
}

} // namespace

LtEntity LiEntityCreatePrimitive(const char *name, LtNat32 type, LtPrimitiveCell *cells)
{
    RlSessionFuncScope lock(0x17030E);
    if (!lock || type == 0)
        return nullptr;
    if (type == 4) {
        if (!ChainIsWhole(cells))
            return nullptr;
    } else if (!cells || (type == 3 && !RingIsWhole(cells))) {
        return nullptr;
    }
    return RlPrimitiveEntityCreate(name, type, cells);
}

namespace
{

constexpr LtNat32 kDeviceModule = 11;

// A callback of an installed and initialised module 11, or none.
LtFunc DeviceCallBack(LtNat32 slot)
{
    if (LiModuleIsInitialised(kDeviceModule, 0) != 0)
        return nullptr;
    return LiCallBackGet(slot);
}

} // namespace

LtStatus LiSessionCreateDevice(void *a, void *b, void *c, void *d, void *e)
{
    RlSessionFuncScope lock(0);
    if (!lock)
        return kRefusedStatus;
    if (LtFunc f = DeviceCallBack(0xB0001))
        return reinterpret_cast<LtStatus (*)(void *, void *, void *, void *, void *)>(f)(a, b, c, d, e);
    return 0;
}

LtStatus LiSessionDestroyDevice(void *a, void *b, void *c, void *d)
{
    RlSessionFuncScope lock(0);
    if (!lock)
        return kRefusedStatus;
    if (LtFunc f = DeviceCallBack(0xB0002))
        return reinterpret_cast<LtStatus (*)(void *, void *, void *, void *)>(f)(a, b, c, d);
    return kBadArgument;
}

int LiSessionTextInput(char *buffer, int size)
{
    if (LtFunc f = DeviceCallBack(0xB0003))
        return reinterpret_cast<int (*)(char *, int)>(f)(buffer, size);
    if (!buffer || size < 2)
        return 0;
    // One line of at most size - 1 characters; the buffer is left as the
    // read left it at end of input.
    if (!std::fgets(buffer, size, stdin))
        return 0;
    return static_cast<int>(std::strlen(buffer));
}

LtStatus LiSessionTextOutput(const char *text)
{
    if (LtFunc f = DeviceCallBack(0xB0004))
        return reinterpret_cast<LtStatus (*)(const char *)>(f)(text);
    if (!text)
        return 0;
    return std::fputs(text, stdout) < 0 ? 2 : 0;
}

LtStatus LiEntityAction(LtEntity entity, LtNat32 action, LtData *arguments)
{
    // Each action number keeps its own lock record under the call's code.
    RlSessionFuncLock *lock = rl_sn_func_begin(0x17020F, action);
    LtStatus status = lock ? RlEntityAction(entity, action, arguments) : kRefusedStatus;
    rl_sn_func_end(lock);
    return status;
}

LtEntityRef LiEntityRefPrepend(LtEntityRef list, LtEntity entity)
{
    RlSessionFuncScope lock(0x170605);
    if (!lock || !entity)
        return nullptr;
    return RlEntityRefAllocate(entity, list);
}

_LtEntityMask *LiEntityMaskOperation(_LtEntityMask *mask, LtNat32 operation, LtNat32 count,
                                     const LtNat32 *numbers)
{
    RlSessionFuncScope lock(0x170607);
    return lock ? RlEntityMaskApply(mask, operation, count, numbers) : nullptr;
}

_LtEntityMask *LiEntityMaskFlagOperation(_LtEntityMask *mask, LtNat32 operation, LtNat32 flag)
{
    RlSessionFuncScope lock(0x170608);
    return lock ? RlEntityMaskOfFlags(mask, operation, flag) : nullptr;
}

const char *LiMessageIdGetGString(LtNat32 id)
{
    RlSessionFuncScope lock(0x170901);
    return lock ? RlMessageLookup(kRlMessagesDefault, id, nullptr, 0) : nullptr;
}

int LiEntityMaskGetFlags(_LtEntityMask *mask, LtNat32 *out)
{
    RlSessionFuncScope lock(0x170609);
    return lock ? RlEntityMaskGetFlags(mask, out) : -1;
}

LtStatus LiPrimitiveSetEntity(_LtPrimitive *primitive, LtNat32 entityClass, LtEntity entity)
{
    RlSessionFuncScope lock(0x17060A);
    if (!lock)
        return kRefusedStatus;
    if (!primitive)
        return kBadArgument;
    // With a class the entity may be none (detach) or must be of that
    // class; without one an entity is needed.
    if (entityClass ? entity && !RlEntityIsOfType(entity, entityClass) : !entity)
        return kBadArgument;
    return RlPrimitiveSetEntity(primitive, entityClass, entity);
}

LtEntity LiPrimitiveGetEntity(_LtPrimitive *primitive, LtNat32 entityClass)
{
    RlSessionFuncScope lock(0x17060B);
    if (!lock || !primitive || !entityClass)
        return nullptr;
    return RlPrimitiveGetEntity(primitive, entityClass);
}

char *LiGStringCreate(const char *text)
{
    RlSessionFuncScope lock(0x170802);
    if (!lock || !text)
        return nullptr;
    return RlSessionStringOps()->duplicate(text);
}

LtStatus LiGStringDestroy(char *text)
{
    RlSessionFuncScope lock(0x170803);
    if (!lock)
        return kRefusedStatus;
    if (!text)
        return kBadArgument;
    return RlSessionStringOps()->free(text);
}

LtStatus LiApplicationModifyPath(void *, const char *directory, LtNat32 flags, LtNat32 *index)
{
    RlSessionFuncScope lock(0x170902);
    if (!lock)
        return kRefusedStatus;
    return RlSessionAddSearchPath(0, directory, flags, index);
}

namespace
{

bool IsSession(LtEntity e)
{
    return RlEntityIsOfType(e, kRlSessionClass) && RlSessionRecordOf(e);
}

bool Follows(LtEntity e)
{
    return reinterpret_cast<uintptr_t>(e) == 1;
}

} // namespace

LtEntity LiEntityCreateSessionView(const char *name, LtEntity session, void *driver, void *device, void *view)
{
    RlSessionFuncScope lock(0x17030A);
    if (!lock)
        return nullptr;
    // A driver selector names one of the kit's image drivers.
    void *chosen = RlSessionGetDriver(reinterpret_cast<uintptr_t>(driver));
    if (!chosen)
        return nullptr;
    if (!session)
        session = RlSessionCurrentEntity();
    else if (!Follows(session) && !IsSession(session))
        return nullptr;
    return RlSessionViewCreate(name, session, chosen, device, view);
}

LtStatus LiSessionViewSetSession(LtEntity view, LtEntity session)
{
    RlSessionFuncScope lock(0x170401);
    if (!lock)
        return kRefusedStatus;
    if (!RlSessionViewRecordOf(view))
        return kBadArgument;
    if (!session)
        session = RlSessionCurrentEntity();
    if (session && !Follows(session) && !IsSession(session))
        return kBadArgument;
    return RlSessionViewSetSession(view, session);
}

LtStatus LiSessionRadiositySolutionWrite(LtEntity session, FILE *file)
{
    RlSessionFuncScope lock(0x170907);
    if (!lock)
        return kRefusedStatus;
    if (!IsSession(session) || !file)
        return kBadArgument;
    return RlRadiosityStateWriteSolution(&RlSessionRecordOf(session)->radiosity, file);
}

LtStatus LiSessionRadiositySolutionRead(LtEntity session, FILE *file)
{
    RlSessionFuncScope lock(0x170908);
    if (!lock)
        return kRefusedStatus;
    if (!IsSession(session) || !file)
        return kBadArgument;
    return RlRadiosityStateReadSolution(&RlSessionRecordOf(session)->radiosity, file);
}

LtEntity LiEntityCreateView(const char *name, LtShader shader)
{
    RlSessionFuncScope lock(0x170318);
    if (!lock)
        return nullptr;
    bool made = false;
    LtShader checked = RlSessionShaderFromArgument(shader, kRlShaderInterface, kRlInterfaceView, &made);
    if (!checked)
        return nullptr;
    // The view keeps the interface shader it takes, and the configuration
    // the view (also when it cannot be made); a view that refuses the
    // shader is destroyed again, and a shader made here with it.
    _LtView *view = LiViewCreate();
    if (!view || (LiViewSetInterface(view, checked) & 2)) {
        if (view)
            LiViewDestroy(view);
        if (made)
            DestroyShader(checked);
        return nullptr;
    }
    return RlViewEntityCreate(name, view);
}

LtStatus LiRenderQueueAction(LtNat32 action, void *data)
{
    RlSessionFuncScope lock(0x170906);
    if (!lock)
        return kRefusedStatus;
    return RlRenderQueueAction ? RlRenderQueueAction(action, data) : kBadArgument;
}
