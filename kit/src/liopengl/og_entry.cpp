// The module entry of the OpenGL renderer (module 111): the control table,
// the callbacks function with the replaceable hooks, the action and the
// interpreter names registered at start.
#include "liopengl.h"
#include "og_peers.h"
#include "og_state.h"
#include "og_prim.h"

#include "ss_entry.h"
#include "ss_vmstb.h"

#include <cstddef>
#include <cstring>
#include <iterator>

namespace
{

// Numbers of the diagnostics that CallBacks raises through Refuse, the first for a set and the
// second for a get. The status answered is the same for both, so the message number is what tells
// the two apart.
constexpr LtNat32 kSetMessage = 1277, kGetMessage = 1278;
// The build time the entry reports (query 15): the start of 2027, fixed so
// that builds are reproducible.
constexpr LtNat32 kBuildTime = 1798761600;

// Chooses how ControlSet and ControlGet move a value between an LtData and the state record. It
// describes storage, not meaning: enums, booleans, bitfields and both integer kinds share Word,
// and the type column of kControls keeps them apart for the reader. A new value needs a case in
// both switches.
enum class Field
{
    Word,      // one 32-bit word
    Real,      // one double
    Colour,    // three doubles
    Colour32,  // three floats, set and read as three doubles
    Ignored,   // set succeeds and changes nothing; read as a null GenericPtr
    ClosedWord // a word that may not change while an image is open
};

// One row ties a control code to a place in RlOpenGLState. The field must match the member's real
// C++ type, because the access goes through a cast that the compiler cannot check. The type is
// what a get stamps on its answer.
struct Control
{
    LtNat32 code;
    LtNat32 type;
    Field field;
    size_t offset;
};

// Rows hold offsets rather than pointers, so the table can be constexpr and needs no state record
// to exist; the record is looked up anew on each call.
#define OG_AT(member) offsetof(RlOpenGLState, member)

// Every control but the read-only shadow capabilities (0x6F001C) and the
// shadow technique (0x6F001B), which have rules of their own.
constexpr Control kControls[] = {
    {0x6F0001, LtTypeEnum, Field::Word, OG_AT(displayListMode)},
    {0x6F0002, LtTypeEnum, Field::Word, OG_AT(drawStyle)},
    {0x6F0003, LtTypeEnum, Field::Word, OG_AT(facetingPreset)},
    {0x6F0004, LtTypeEnum, Field::Word, OG_AT(lightingMode)},
    {0x6F0005, LtTypeEnum, Field::Word, OG_AT(materialDetail)},
    {0x6F0006, LtTypeEnum, Field::Word, OG_AT(materialRepMode)},
    {0x6F0007, LtTypeEnum, Field::Word, OG_AT(textureQuality)},
    {0x6F0008, LtTypeGenericPtr, Field::Ignored, 0},
    {0x6F0009, LtTypeNat32, Field::Word, OG_AT(displayListThreshold)},
    {0x6F000A, LtTypeColour, Field::Colour, OG_AT(clearColour)},
    {0x6F000B, LtTypeBoolean, Field::Word, OG_AT(textureOption4)},
    {0x6F000C, LtTypeBoolean, Field::Word, OG_AT(texturesOn)},
    {0x6F000D, LtTypeBoolean, Field::ClosedWord, OG_AT(noSwap)},
    {0x6F000E, LtTypeBitfield, Field::ClosedWord, OG_AT(backgroundClear)},
    {0x6F000F, LtTypeNat32, Field::Word, OG_AT(maxTextureSize)},
    {0x6F0010, LtTypeEnum, Field::Word, OG_AT(backgroundMode)},
    {0x6F0011, LtTypeEnum, Field::Word, OG_AT(decalMode)},
    {0x6F0012, LtTypeBoolean, Field::Word, OG_AT(copyPrimitives)},
    {0x6F0013, LtTypeEnum, Field::Word, OG_AT(lightingOption)},
    {0x6F0014, LtTypeBoolean, Field::Word, OG_AT(forceVertexArrays)},
    {0x6F0015, LtTypeBoolean, Field::Word, OG_AT(toneAutoSetup)},
    {0x6F0016, LtTypeEnum, Field::Word, OG_AT(materialPassMode)},
    {0x6F0017, LtTypeColour, Field::Colour32, OG_AT(edgeColour)},
    {0x6F0018, LtTypeNat32, Field::Word, OG_AT(maxBackgroundSize)},
    {0x6F0019, LtTypeBoolean, Field::Word, OG_AT(releaseExpanded)},
    {0x6F001A, LtTypeEnum, Field::Word, OG_AT(shadowMode)},
    {0x6F001D, LtTypeBoolean, Field::Word, OG_AT(mipmaps)},
    {0x6F001E, LtTypeBoolean, Field::Word, OG_AT(clampImageTextures)},
    {0x6F001F, LtTypeNat32, Field::Word, OG_AT(maxImageTextureSize)},
    {0x6F0020, LtTypeBoolean, Field::Word, OG_AT(programmableShading)},
    {0x6F0021, LtTypeBoolean, Field::Word, OG_AT(allowShaderPrograms)},
    {0x6F0022, LtTypeBitfield, Field::Word, OG_AT(primitivePropertyMask1)},
    {0x6F0023, LtTypeBitfield, Field::Word, OG_AT(primitivePropertyMask2)},
    {0x6F0024, LtTypeBitfield, Field::Word, OG_AT(textureBakeOptions)},
    {0x6F0400, LtTypeInt32, Field::Word, OG_AT(viewportOrigin[0])},
    {0x6F0401, LtTypeInt32, Field::Word, OG_AT(viewportOrigin[1])},
    {0x6F0402, LtTypeFloat, Field::Real, OG_AT(textureMapScale)},
};

#undef OG_AT

constexpr LtNat32 kShadowTechnique = 0x6F001B, kShadowCapabilities = 0x6F001C;
// Both ends are included: 1 and 5 are stored by ControlSet, 0 and 6 are not.
constexpr LtNat32 kFirstTechnique = 1, kLastTechnique = 5;

// Answers the row of a code, or null, which both callers turn into RL_OPENGL_BAD_CONTROL.
const Control *FindControl(LtNat32 code)
{
    // A scan rather than an index, since the codes have gaps: they jump from 0x6F0024 to 0x6F0400,
    // and the two shadow codes are absent.
    for (const Control &c : kControls)
        if (c.code == code)
            return &c;
    return nullptr;
}

// Turns a row's offset into a typed pointer inside the record. The caller must pick T from the
// row's Field: LtNat32 for the words, double for Real and Colour, float for Colour32. A wrong T
// would read or overwrite neighbouring members.
template <typename T>
T *At(RlOpenGLState *s, size_t offset)
{
    return reinterpret_cast<T *>(reinterpret_cast<char *>(s) + offset);
}

// The order of the tests decides the status. Without a state record every code is refused; after
// that an unknown code answers RL_OPENGL_BAD_CONTROL even when value is null, and a null value
// answers RL_OPENGL_BAD_CODE only for a code that can be set.
LtStatus ControlSet(LtNat32 code, const LtData *value)
{
    RlOpenGLState *s = RlOpenGLStateGet();
    if (!s)
        return RL_OPENGL_REFUSED;
    // Tested before value is looked at, so a set of the capabilities is refused whatever is
    // passed.
    if (code == kShadowCapabilities)
        return RL_OPENGL_REFUSED;
    if (code == kShadowTechnique) {
        if (!value)
            return RL_OPENGL_BAD_CODE;
        // A number outside the range leaves the technique as it was and still answers 0. With 3 in
        // place, setting 5 stores 5 and a following set of 6 keeps 5; a caller can learn the
        // outcome by reading the control back.
        if (value->value.n32 >= kFirstTechnique && value->value.n32 <= kLastTechnique)
            s->shadowTechnique = value->value.n32;
        return 0;
    }
    const Control *c = FindControl(code);
    if (!c)
        return RL_OPENGL_BAD_CONTROL;
    if (!value)
        return RL_OPENGL_BAD_CODE;
    // value's own type is not compared with the row's, so the caller must have filled the member
    // that the field reads: n32 for words, d for Real, v for the colours.
    switch (c->field) {
    case Field::ClosedWord:
        // The test comes before the write, so a refused set leaves the old word in place for the
        // image being drawn. Plain words have no such test and can change between image begin and
        // end.
        if (s->imageOpen)
            return RL_OPENGL_REFUSED;
        *At<LtNat32>(s, c->offset) = value->value.n32;
        return 0;
    // Signed controls pass through here as well: a viewport origin of -1 is stored as the bits
    // 0xFFFFFFFF, and a get hands the same bits back under LtTypeInt32.
    case Field::Word:
        *At<LtNat32>(s, c->offset) = value->value.n32;
        return 0;
    case Field::Real:
        *At<double>(s, c->offset) = value->value.d;
        return 0;
    case Field::Colour:
        std::memcpy(At<double>(s, c->offset), value->value.v, 3 * sizeof(double));
        return 0;
    case Field::Colour32:
        // Each component is narrowed to float, so a get may not answer exactly what was set: 0.1
        // comes back as about 0.1000000015, while 0.5 comes back unchanged.
        for (int i = 0; i < 3; ++i)
            At<float>(s, c->offset)[i] = static_cast<float>(value->value.v[i]);
        return 0;
    case Field::Ignored:
        return 0;
    }
    // Each Field value returns from its own case above, so this is reached only by a row whose
    // field lies outside the enum.
    return RL_OPENGL_BAD_CONTROL;
}

// Mirrors ControlSet, with the same order of tests, except that the shadow capabilities can be
// read. On failure the answer is left untouched.
LtStatus ControlGet(LtNat32 code, LtData *answer)
{
    RlOpenGLState *s = RlOpenGLStateGet();
    if (!s)
        return RL_OPENGL_REFUSED;
    if (code == kShadowTechnique || code == kShadowCapabilities) {
        if (!answer)
            return RL_OPENGL_BAD_CODE;
        // The technique is kept in the state itself, whereas the capabilities belong to the
        // current record that s->current points to; with none current they read as 0, that is, no
        // bit set.
        if (code == kShadowTechnique)
            *answer = RlDataNat32(s->shadowTechnique, LtTypeEnum);
        else
            *answer = RlDataNat32(s->current ? s->current->shadowCapabilities : 0, LtTypeBitfield);
        return 0;
    }
    const Control *c = FindControl(code);
    if (!c)
        return RL_OPENGL_BAD_CONTROL;
    if (!answer)
        return RL_OPENGL_BAD_CODE;
    // Starts zeroed and is copied out whole at the end, so the bytes a narrow field does not fill
    // are not left over from the caller's earlier contents.
    LtData d{};
    d.type = c->type;
    switch (c->field) {
    case Field::Word:
    case Field::ClosedWord:
        d.value.n32 = *At<LtNat32>(s, c->offset);
        break;
    case Field::Real:
        d.value.d = *At<double>(s, c->offset);
        break;
    case Field::Colour:
        std::memcpy(d.value.v, At<double>(s, c->offset), 3 * sizeof(double));
        break;
    case Field::Colour32:
        for (int i = 0; i < 3; ++i)
            d.value.v[i] = At<float>(s, c->offset)[i];
        break;
    case Field::Ignored:
        d.value.ptr = nullptr;
        break;
    }
    *answer = d;
    return 0;
}

// --- Callbacks ---------------------------------------------------------------

template <typename F>
LtFunc Fn(F f)
{
    // The cast erases the signature so that functions of different types fit one LtFunc. Whoever
    // receives the pointer must cast it back to the true type before calling it. A null hook stays
    // null.
    return reinterpret_cast<LtFunc>(f);
}

// The function handed out for a code on get, and whether the code is one.
bool Handout(RlOpenGLState *s, LtNat32 code, LtFunc *out)
{
    // These codes are numbered apart from the controls: 0x6F0001 is a display list mode there and
    // LiOpenGLInitialise here. Most codes answer a fixed function and work without a state record,
    // so the initialise function can be fetched before one exists.
    switch (code) {
    case 0x6F0001:
        *out = Fn(LiOpenGLInitialise);
        return true;
    case 0x6F0002:
        *out = Fn(LiOpenGLTerminate);
        return true;
    case 0x6F0003:
        *out = Fn(LiOpenGLRender);
        return true;
    // A replaceable hook: the answer is whatever the state holds now, including a function
    // installed earlier through Install. Without a state the code is still a known one, so the get
    // succeeds and hands out null. The other cases that test s behave alike.
    case 0x6F0004:
        *out = Fn(s ? s->imageBegin : nullptr);
        return true;
    case 0x6F0005:
        *out = Fn(s ? s->imageEnd : nullptr);
        return true;
    case 0x6F0006:
        *out = Fn(LiOpenGLViewSet);
        return true;
    case 0x6F0007:
        *out = Fn(LiOpenGLBackgroundSet);
        return true;
    case 0x6F0008:
        *out = Fn(LiOpenGLLightListSet);
        return true;
    case 0x6F0009:
        *out = Fn(s ? s->primitiveListRender : nullptr);
        return true;
    case 0x6F000A:
        *out = Fn(LiOpenGLPrimitiveListInvalidate);
        return true;
    case 0x6F000B:
        *out = Fn(LiOpenGLLightSet);
        return true;
    case 0x6F000C:
        *out = Fn(LiOpenGLPrimitiveRender);
        return true;
    case 0x6F000D:
        *out = Fn(LiOpenGLPrimitiveInvalidate);
        return true;
    case 0x6F000E:
        *out = Fn(LiOpenGLShaderInvalidate);
        return true;
    case 0x6F0011:
        *out = Fn(LiOpenGLToneListSet);
        return true;
    case 0x6F0012:
        *out = Fn(LiOpenGLToneListInvalidate);
        return true;
    case 0x6F0013:
        *out = Fn(LiOpenGLPolygonOffsetEnable);
        return true;
    case 0x6F0014:
        *out = Fn(LiOpenGLPolygonOffsetDisable);
        return true;
    case 0x6F0015:
        *out = Fn(LiOpenGLViewGet);
        return true;
    case 0x6F001D:
        *out = Fn(s ? s->scenePassCount : nullptr);
        return true;
    case 0x6F001E:
        *out = Fn(s ? s->scenePassBegin : nullptr);
        return true;
    case 0x6F001F:
        *out = Fn(s ? s->scenePassEnd : nullptr);
        return true;
    case 0x6F0020:
        *out = Fn(LiOpenGLShadowMapCreate);
        return true;
    case 0x6F0021:
        *out = Fn(LiOpenGLLightListShadowMapCreate);
        return true;
    case 0x6F0022:
        *out = Fn(LiOpenGLShadowMapIsAvailable);
        return true;
    case 0x6F0023:
        *out = Fn(LiOpenGLShadowMapIsValid);
        return true;
    case 0x6F0024:
        *out = Fn(LiOpenGLMaterialInvalidate);
        return true;
    case 0x6F0025:
        *out = Fn(RlOpenGLToneListPrepare);
        return true;
    case 0x6F0026:
        *out = Fn(LiOpenGLLightGroupInvalidate);
        return true;
    case 0x6F0027:
        *out = Fn(LiOpenGLLightGroupReferenceInvalidate);
        return true;
    case 0x6F0028:
        *out = Fn(LiOpenGLSetAnnotationFunction);
        return true;
    case 0x6F0029:
        *out = Fn(LiOpenGLRemoveAnnotationFunction);
        return true;
    case 0x6F002A:
        *out = Fn(LiOpenGLProcRenContextQuery);
        return true;
    case 0x6F002B:
        *out = Fn(LiOpenGLProcRenContextSet);
        return true;
    case 0x6F002C:
        *out = Fn(LiOpenGLMaterialRepInvalidate);
        return true;
    case 0x6F002E:
        *out = Fn(s ? s->textureBake : nullptr);
        return true;
    case 0x6F002F:
        *out = Fn(LiOpenGLGeneralInvalidate);
        return true;
    case 0x6F0030:
        *out = Fn(LiOpenGLQuery);
        return true;
    // Reached by the gaps in the numbering, such as 0x6F000F and 0x6F002D, and by 0x6F0031, which
    // can be installed but not fetched.
    default:
        return false;
    }
}

// Installs function in the hook of code, when the code names one.
bool Install(RlOpenGLState *s, LtNat32 code, LtFunc function)
{
    // Only the codes whose function lives in the state are listed; a set of any other, such as
    // 0x6F0003, answers false and becomes a refusal. The pointer is stored as given, null
    // included, and must really have the hook's signature. s must not be null here.
    switch (code) {
    case 0x6F0004:
        s->imageBegin = reinterpret_cast<RlOpenGLImageHook>(function);
        return true;
    case 0x6F0005:
        s->imageEnd = reinterpret_cast<RlOpenGLImageHook>(function);
        return true;
    case 0x6F0009:
        s->primitiveListRender = reinterpret_cast<RlOpenGLListRenderHook>(function);
        return true;
    case 0x6F001D:
        s->scenePassCount = reinterpret_cast<RlOpenGLPassCountHook>(function);
        return true;
    case 0x6F001E:
        s->scenePassBegin = reinterpret_cast<RlOpenGLPassHook>(function);
        return true;
    case 0x6F001F:
        s->scenePassEnd = reinterpret_cast<RlOpenGLPassHook>(function);
        return true;
    case 0x6F002E:
        s->textureBake = reinterpret_cast<RlOpenGLTextureBakeHook>(function);
        return true;
    // The one hook with no matching case in Handout, so a caller that replaces it cannot read back
    // the earlier function through this interface.
    case 0x6F0031:
        s->shadowClip = reinterpret_cast<RlOpenGLShadowClipHook>(function);
        return true;
    default:
        return false;
    }
}

// Raises a diagnostic with nothing added between begin and end, then hands back the status so that
// callers can refuse in a single return.
LtStatus Refuse(LtNat32 message)
{
    LiDiagnosticBegin(RL_OPENGL_BAD_CODE, message, RL_OPENGL_MODULE);
    LiDiagnosticEnd();
    return RL_OPENGL_BAD_CODE;
}

// value is read on a set and written on a get. A null value, or a code the chosen direction does
// not know, ends in Refuse.
LtStatus CallBacks(int set, LtNat32 code, LtFunc *value)
{
    RlOpenGLState *s = RlOpenGLStateGet();
    if (set) {
        // The order matters: Install writes through s and *value is read for its argument, so both
        // pointers must be tested first.
        if (!value || !s || !Install(s, code, *value))
            return Refuse(kSetMessage);
        return 0;
    }
    // Filled locally so that a refused get leaves the caller's *value as it was.
    LtFunc function = nullptr;
    if (!value || !Handout(s, code, &function))
        return Refuse(kGetMessage);
    *value = function;
    return 0;
}

// --- Module queries ------------------------------------------------------------

// A failed initialise frees what it made (a second initialise keeps the
// record the first made): the kit runs no terminate for a module whose
// initialise failed, and a record left behind would refuse the next
// initialise.
LtStatus ModuleInitialise()
{
    // Must be read before the create call, since afterwards a record made here could not be told
    // from one that was already there.
    const bool made = RlOpenGLStateGet() == nullptr;
    LtStatus status = RlOpenGLStateCreate();
    // Every primitive the renderer draws keeps its OpenGL record in a
    // property of the geometry module's.
    if (!status)
        status = RlOpenGLPrimitivePropertyDeclare();
    // Destroys only when this call failed, found no record at its start and has left one behind.
    // The last test covers a create that failed without leaving a record.
    if (status && made && RlOpenGLStateGet())
        RlOpenGLStateDestroy();
    // Adds the refused bits to a failure while keeping the bits of its cause; success stays
    // exactly 0.
    return status ? status | RL_OPENGL_REFUSED : 0;
}

// Passes on the status of the destroy as it stands, without the refused bits that ModuleInitialise
// adds.
LtStatus ModuleTerminate()
{
    return RlOpenGLStateDestroy();
}

LtStatus Action(LtNat32 code)
{
    // Rendering is the one action; its status is passed on, and any other code is answered without
    // touching the state.
    return code == 0x6F0001 ? LiOpenGLRender() : RL_OPENGL_UNSUPPORTED;
}

// The module's names for the kit's interpreter. Interpreted code runs in
// shaders on the kit's render threads, which do not own the host's OpenGL
// context, and these functions take host objects or draw into that
// context: every name is registered so that programs naming it resolve, and
// each call answers 0x20000012 without reaching OpenGL.
constexpr RlVmTableRow kInterpreterNames[] = {
    {"LiEntryOpenGL", nullptr},
    {"LiOpenGLBackgroundSet", nullptr},
    {"LiOpenGLEvaluateTexCoords", nullptr},
    {"LiOpenGLGetDrawBuffer", nullptr},
    {"LiOpenGLImageBegin", nullptr},
    {"LiOpenGLImageEnd", nullptr},
    {"LiOpenGLInitialise", nullptr},
    {"LiOpenGLInvalidateState", nullptr},
    {"LiOpenGLLightGroupInvalidate", nullptr},
    {"LiOpenGLLightGroupReferenceInvalidate", nullptr},
    {"LiOpenGLLightListSet", nullptr},
    {"LiOpenGLLightListShadowMapCreate", nullptr},
    {"LiOpenGLLightSet", nullptr},
    {"LiOpenGLMaterialBeginPass", nullptr},
    {"LiOpenGLMaterialCreate", nullptr},
    {"LiOpenGLMaterialDestroy", nullptr},
    {"LiOpenGLMaterialEndPass", nullptr},
    {"LiOpenGLMaterialGetNumPasses", nullptr},
    {"LiOpenGLMaterialInvalidate", nullptr},
    {"LiOpenGLMaterialIsBlend", nullptr},
    {"LiOpenGLPolygonOffsetDisable", nullptr},
    {"LiOpenGLPolygonOffsetEnable", nullptr},
    {"LiOpenGLPrimitiveInvalidate", nullptr},
    {"LiOpenGLPrimitiveListInvalidate", nullptr},
    {"LiOpenGLPrimitiveListRender", nullptr},
    {"LiOpenGLPrimitiveRender", nullptr},
    {"LiOpenGLPrimitiveSetProceduralClass", nullptr},
    {"LiOpenGLProcRenContextGetColour", nullptr},
    {"LiOpenGLProcRenContextGetPass", nullptr},
    {"LiOpenGLProcRenContextQuery", nullptr},
    {"LiOpenGLProcRenEvalColour", nullptr},
    {"LiOpenGLProcRenEvalLighting", nullptr},
    {"LiOpenGLProcRenEvalLightingElements", nullptr},
    {"LiOpenGLProcRenEvalTexCoords", nullptr},
    {"LiOpenGLProceduralClassCreate", nullptr},
    {"LiOpenGLProceduralClassDestroy", nullptr},
    {"LiOpenGLProceduralClassSetCallback", nullptr},
    {"LiOpenGLRemoveAnnotationFunction", nullptr},
    {"LiOpenGLRender", nullptr},
    {"LiOpenGLSceneBeginPass", nullptr},
    {"LiOpenGLSceneEndPass", nullptr},
    {"LiOpenGLSceneGetNumPasses", nullptr},
    {"LiOpenGLSetAnnotationFunction", nullptr},
    {"LiOpenGLSetDrawBuffer", nullptr},
    {"LiOpenGLSetTexCoords", nullptr},
    {"LiOpenGLShaderInvalidate", nullptr},
    {"LiOpenGLShadowMapCreate", nullptr},
    {"LiOpenGLShadowMapIsAvailable", nullptr},
    {"LiOpenGLShadowMapIsValid", nullptr},
    {"LiOpenGLTerminate", nullptr},
    {"LiOpenGLToneListInvalidate", nullptr},
    {"LiOpenGLToneListSet", nullptr},
    {"LiOpenGLViewGet", nullptr},
    {"LiOpenGLViewSet", nullptr},
};
// Adding or dropping a name stops the build until this count is changed too, so the list cannot
// change length unnoticed.
static_assert(std::size(kInterpreterNames) == 54);

LtStatus ModuleStart()
{
    return RlVmRegisterTable(kInterpreterNames);
}

} // namespace

// The way into everything above: the handlers have internal linkage and are reached through the
// record filled here, from which RlModuleEntryAnswer serves each query.
LtStatus LiEntryOpenGL(LtNat32 query, LtData *answer)
{
    // Static, so that the record outlives the call and one copy serves every query. Designated
    // initialisers must follow the order in which RlModuleEntry declares its members, so a new
    // entry has to go in its declared place.
    static const RlModuleEntry kEntry{
        .controlSet = ControlSet,
        .controlGet = ControlGet,
        .interfaceVersion = {LtTypeInt32, 8},
        .number = {LtTypeNat32, RL_OPENGL_MODULE},
        .initialise = ModuleInitialise,
        .name = "liopengl",
        .execute = Action,
        .terminate = ModuleTerminate,
        .start = ModuleStart,
        .text = "KIVO 7.48.40 (release)   Built for intel\\nt4\\msoft60",
        .callBacks = CallBacks,
        .version = {LtTypeNat32, 0x7048328},
        .tag = "zurtkit",
        .buildTime = {LtTypeNat32, kBuildTime},
        .multithreaded = {LtTypeBoolean, 0},
    };
    return RlModuleEntryAnswer(kEntry, query, answer);
}
