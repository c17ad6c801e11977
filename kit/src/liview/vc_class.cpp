// The view kinds as interface shaders: five compiled shader classes of the
// interface class 0x8C0001 ("unknown view", "pinhole view", "opengl view",
// "matrix view" and "general view") whose instances a view can carry as
// its interface. An instance's arguments describe the camera; its
// evaluation entry delivers them to the view core as the kind does, its
// preparation entry corrects the field of view and marks the view for
// re-evaluation, and the OpenGL and matrix views own two matrices each.
//
// A view keeps its kind's arguments in its interface cell as well (the
// record the view functions read and write); when an instance is attached
// the cell and the instance are kept alike: the view functions read the
// instance's arguments back before they use the cell and write what they
// change into the instance.
#include "limemman.h"
#include "vc_vars.h"

#include <cstring>
#include <string>
#include <vector>

// The shader database and the interfaces module.
struct _LtShaderPrototype;
typedef _LtShaderPrototype *LtShaderPrototype;
LI_EXPORT LtStatus LiShaderPrototypeCreate(LtNat32 shaderClass, RlCollection *names, RlCollection *parameters,
                                           RlCollection *histories, RlCollection *uniforms);
LI_EXPORT LtShaderPrototype RlShaderPrototypeGetPending(void);
LI_EXPORT LtStatus LiShaderPrototypeSetArg(LtShaderPrototype prototype, const char *name, const LtData *index,
                                           const LtData *value);
LI_EXPORT LtStatus LiShaderSetEntry(LtNat32 code, const LtData *value);
LI_EXPORT LtStatus LiShaderGetEntry(LtShader shader, LtNat32 code, LtData *out);
LI_EXPORT LtStatus LiShaderPrototypeCommit(LtStatus status);
LI_EXPORT int RlShaderPrototypeExists(LtNat32 shaderClass, const char *name);
LI_EXPORT LtShaderPrototype LiShaderGetShaderPrototype(LtShader shader);
LI_EXPORT LtStatus LiShaderEnquire(LtShader shader, LtNat32 *shaderClass, const char **name, LtNat32 *count,
                                   const char *const **names);
LI_EXPORT LtStatus LiShaderDestroy(LtShader shader);
LI_EXPORT LtShader LiShaderCopy(LtShader shader);
LI_EXPORT LtStatus LiShaderReset(LtShader shader);
LI_EXPORT LtStatus LiShaderSetArg(LtShader shader, const char *name, const LtData *value);
LI_EXPORT void *LiShaderGetData(LtShader shader);
LI_EXPORT LtStatus RlShaderDataGetItem(void *data, LtNat32 kind, LtNat32 number, LtData *out);
LI_EXPORT LtStatus RlShaderDataSetItem(void *data, LtNat32 kind, LtNat32 number, const LtData *value);
LI_EXPORT LtShader LiInterfaceCreate(LtNat32 interfaceClass, const char *name);

namespace
{

constexpr LtNat32 kInterfaceClass = 0x8C0001;
constexpr LtNat32 kViewInterface = 0x8C0006;
constexpr LtNat32 kClassVersion = 0x07030300;
constexpr LtNat32 kNamesTag = 0x1120;
constexpr LtNat32 kDoublePoint = 42, kDoubleVector = 43;
constexpr LtStatus kNoMemory = 0x20000006;
// Definition flags: the shader's own argument, and an internal one.
constexpr LtNat32 kOwnArgument = 0x1, kHiddenArgument = 0x4;
constexpr double kWide = 1e20;

// The class name of each kind by type number.
const char *const kClassNames[kRlViewKindCount] = {"unknown view", "pinhole view", "matrix view",
                                                   "opengl view", "general view"};

// Argument positions in an instance's data.
enum : LtNat32
{
    kFrom = 0,
    kTo = 1,
    kUp = 2,
    kProjection = 3,
    kDimension = 4, // pinhole: view dimension; general: screen size
    kVpn = 5,
    kVpr = 6,
    kModel = 0,
    kGLProjectionMatrix = 1,
    kLeft = 2,
    kRight = 3,
    kBottom = 4,
    kTop = 5,
    kNear = 6,
    kFar = 7,
    kGLProjection = 8,
    kGLFlags = 9,
    kWorldToScreen = 0,
    kScreenToWorld = 1
};

// The number of arguments of each kind, the two internal ones last.
constexpr LtNat32 kArgumentCount[kRlViewKindCount] = {2, 7, 4, 12, 9};

struct NameRecord
{
    uint32_t tag;
    uint32_t shaderClass;
    char *name;
    uint32_t version;
};

enum class Limit
{
    None,
    Wide,     // -1e20 to 1e20, neither end in force
    Positive, // 0 to 1e20, the lower end in force
    Size,     // 0.0001 to 1e20, the lower end in force
    Choice    // the values 1 and 2
};

struct Argument
{
    const char *name;
    LtNat32 type;
    double value[3];
    Limit limit;
};

// The arguments of each class before the two internal ones, in order.
const std::vector<Argument> &Arguments(LtNat32 kind)
{
    static const std::vector<Argument> kPinhole = {{"from", LtTypePoint, {1, 0, 0}, Limit::Wide},
                                                   {"to", LtTypePoint, {0, 0, 0}, Limit::Wide},
                                                   {"up", LtTypeVector, {0, 0, 1}, Limit::Wide},
                                                   {"projection", LtTypeEnum, {2}, Limit::Choice},
                                                   {"view dimension", LtTypeDouble, {90}, Limit::Positive}};
    static const std::vector<Argument> kGeneral = {
        {"from", kDoublePoint, {1, 0, 0}, Limit::Wide},  {"to", kDoublePoint, {0, 0, 0}, Limit::Wide},
        {"up", kDoubleVector, {0, 0, 1}, Limit::Wide},   {"projection", LtTypeEnum, {2}, Limit::Choice},
        {"screen size", LtTypeDouble, {2}, Limit::Size}, {"vpn", kDoubleVector, {-1, 0, 0}, Limit::Wide},
        {"vpr", kDoubleVector, {0, 1, 0}, Limit::Wide}};
    static const std::vector<Argument> kOpenGL = {{"model matrix", LtTypeGenericPtr, {}, Limit::None},
                                                  {"projection matrix", LtTypeGenericPtr, {}, Limit::None},
                                                  {"left", LtTypeDouble, {-1.33333}, Limit::None},
                                                  {"right", LtTypeDouble, {1.33333}, Limit::None},
                                                  {"bottom", LtTypeDouble, {-1}, Limit::None},
                                                  {"top", LtTypeDouble, {1}, Limit::None},
                                                  {"near distance", LtTypeDouble, {1}, Limit::Wide},
                                                  {"far distance", LtTypeDouble, {1000}, Limit::Wide},
                                                  {"projection", LtTypeEnum, {2}, Limit::Choice},
                                                  {"flags", LtTypeBitfield, {7}, Limit::None}};
    static const std::vector<Argument> kMatrix = {{"world to screen", LtTypeGenericPtr, {}, Limit::None},
                                                  {"screen to world", LtTypeGenericPtr, {}, Limit::None}};
    static const std::vector<Argument> kNone;
    switch (kind) {
    case kRlViewKindPinhole:
        return kPinhole;
    case kRlViewKindGeneral:
        return kGeneral;
    case kRlViewKindOpenGL:
        return kOpenGL;
    case kRlViewKindMatrix:
        return kMatrix;
    default:
        return kNone;
    }
}

bool Triple(LtNat32 type)
{
    return type == LtTypePoint || type == LtTypeVector || type == kDoublePoint || type == kDoubleVector;
}

LtData Value(const Argument &a)
{
    LtData d{};
    d.type = a.type;
    if (a.type == LtTypeEnum || a.type == LtTypeBitfield)
        d.value.n32 = static_cast<LtNat32>(a.value[0]);
    else if (Triple(a.type))
        std::memcpy(d.value.v, a.value, 3 * sizeof(double));
    else if (a.type == LtTypeDouble)
        d.value.d = a.value[0];
    return d;
}

// Attaches the argument's range or choice; a type without a default
// constraint type is left unconstrained.
LtStatus Constrain(RlParameter *p, const Argument &a)
{
    if (a.limit == Limit::None)
        return 0;
    RlParamConstraint *c = LiParamConstraintCreate(a.type, LiTypeGetDefaultConstraintType(a.type));
    if (!c)
        return 0;
    void *first = nullptr;
    LtBoolean *switches = nullptr;
    LtData count{}, items{}, flags{};
    const LtData *list[] = {&count, &items, nullptr, nullptr};
    if (a.limit == Limit::Choice) {
        auto *values = static_cast<LtNat32 *>(LiAllocate(2 * sizeof(LtNat32)));
        if (!values) {
            LiParamConstraintDestroy(c);
            return kNoMemory;
        }
        values[0] = 1;
        values[1] = 2;
        first = values;
        count = RlDataNat32(2);
        items = RlDataPointer(values);
    } else {
        const LtNat32 n = Triple(a.type) ? 3 : 1;
        auto *bounds = static_cast<double *>(LiAllocate(2 * n * sizeof(double)));
        switches = static_cast<LtBoolean *>(LiAllocate(2 * n * sizeof(LtBoolean)));
        if (!bounds || !switches) {
            LiDeallocate(bounds);
            LiDeallocate(switches);
            LiParamConstraintDestroy(c);
            return kNoMemory;
        }
        for (LtNat32 i = 0; i < n; ++i) {
            bounds[2 * i] = a.limit == Limit::Wide ? -kWide : a.limit == Limit::Size ? 0.0001 : 0.0;
            bounds[2 * i + 1] = kWide;
            switches[2 * i] = a.limit != Limit::Wide;
            switches[2 * i + 1] = 0;
        }
        first = bounds;
        count = RlDataNat32(n);
        items = RlDataPointer(bounds);
        // The switches travel as the pointer-to-boolean type.
        flags.type = 17;
        flags.value.ptr = switches;
        list[2] = &flags;
    }
    LtStatus status = LiParamConstraintModify(c, list);
    if (status) {
        LiDeallocate(first);
        LiDeallocate(switches);
        LiParamConstraintDestroy(c);
        return status;
    }
    LtData held = RlDataPointer(c);
    status = LiParameterOverride(p, 4, &held);
    if (status)
        LiParamConstraintDestroy(c);
    return status;
}

LtStatus DestroyDefinition(void *element, int)
{
    return element ? LiParameterDestroy(static_cast<RlParameter *>(element), 0) : 0;
}

LtStatus FreeNameRecord(void *element, int)
{
    auto *record = static_cast<NameRecord *>(element);
    LiDeallocate(record->name);
    LiDeallocate(record);
    return 0;
}

// Instance data access.
LtData Get(void *data, LtNat32 position)
{
    LtData d{};
    RlShaderDataGetItem(data, 1, position, &d);
    return d;
}

void Put(void *data, LtNat32 kind, LtNat32 position, const LtData &value)
{
    RlShaderDataSetItem(data, kind, position, &value);
}

LtNat32 ClassPosition(LtNat32 kind)
{
    return kArgumentCount[kind] - 2;
}

LtNat32 DataPosition(LtNat32 kind)
{
    return kArgumentCount[kind] - 1;
}

// The view an instance serves: its "interface data", else the current
// view.
_LtView *ServedView(LtNat32 kind, void *data)
{
    return RlViewData(static_cast<_LtView *>(Get(data, DataPosition(kind)).value.ptr));
}

void ReadMatrix(double *to, const LtData &value)
{
    if (value.value.ptr)
        std::memcpy(to, value.value.ptr, 16 * sizeof(double));
}

// The kind's arguments from an instance into a cell's record.
void FaceFromData(LtNat32 kind, void *data, RlViewInterface *face)
{
    switch (kind) {
    case kRlViewKindPinhole:
    case kRlViewKindGeneral:
        vc::Copy3(face->from, Get(data, kFrom).value.v);
        vc::Copy3(face->to, Get(data, kTo).value.v);
        vc::Copy3(face->up, Get(data, kUp).value.v);
        face->projection = Get(data, kProjection).value.n32;
        face->dimension = Get(data, kDimension).value.d;
        if (kind == kRlViewKindGeneral) {
            vc::Copy3(face->vpn, Get(data, kVpn).value.v);
            vc::Copy3(face->vpr, Get(data, kVpr).value.v);
        }
        break;
    case kRlViewKindOpenGL:
        ReadMatrix(face->model, Get(data, kModel));
        ReadMatrix(face->projectionMatrix, Get(data, kGLProjectionMatrix));
        face->left = Get(data, kLeft).value.d;
        face->right = Get(data, kRight).value.d;
        face->bottom = Get(data, kBottom).value.d;
        face->top = Get(data, kTop).value.d;
        face->nearDistance = Get(data, kNear).value.d;
        face->farDistance = Get(data, kFar).value.d;
        face->projection = Get(data, kGLProjection).value.n32;
        face->glFlags = Get(data, kGLFlags).value.n32;
        break;
    case kRlViewKindMatrix:
        ReadMatrix(face->worldToScreen, Get(data, kWorldToScreen));
        ReadMatrix(face->screenToWorld, Get(data, kScreenToWorld));
        break;
    default:
        break;
    }
}

LtData Triple3(LtNat32 type, const double *v)
{
    LtData d{};
    d.type = type;
    vc::Copy3(d.value.v, v);
    return d;
}

LtData Word(LtNat32 type, LtNat32 v)
{
    LtData d{};
    d.type = type;
    d.value.n32 = v;
    return d;
}

LtData Real(double v)
{
    LtData d{};
    d.type = LtTypeDouble;
    d.value.d = v;
    return d;
}

// The instance's own matrix number `which` (its uniform), made to hold m,
// and its argument pointed at it.
LtStatus OwnMatrix(LtShader shader, void *data, LtNat32 which, const char *name, const double *m)
{
    LtData own{};
    RlShaderDataGetItem(data, 2, which, &own);
    if (!own.value.ptr)
        return kNoMemory;
    std::memcpy(own.value.ptr, m, 16 * sizeof(double));
    return LiShaderSetArg(shader, name, &own);
}

// A cell's record into its instance's arguments.
LtStatus Publish(const RlViewInterface *face)
{
    LtShader shader = face->shader;
    void *data = LiShaderGetData(shader);
    if (!data)
        return 0;
    LtStatus status = 0;
    switch (face->kind) {
    case kRlViewKindPinhole:
    case kRlViewKindGeneral: {
        const bool general = face->kind == kRlViewKindGeneral;
        const LtNat32 point = general ? kDoublePoint : LtTypePoint;
        const LtNat32 vector = general ? kDoubleVector : LtTypeVector;
        LtData from = Triple3(point, face->from), to = Triple3(point, face->to),
               up = Triple3(vector, face->up);
        LtData projection = Word(LtTypeEnum, face->projection), dimension = Real(face->dimension);
        status |= LiShaderSetArg(shader, "from", &from);
        status |= LiShaderSetArg(shader, "to", &to);
        status |= LiShaderSetArg(shader, "up", &up);
        status |= LiShaderSetArg(shader, "projection", &projection);
        status |= LiShaderSetArg(shader, general ? "screen size" : "view dimension", &dimension);
        if (general) {
            LtData vpn = Triple3(vector, face->vpn), vpr = Triple3(vector, face->vpr);
            status |= LiShaderSetArg(shader, "vpn", &vpn);
            status |= LiShaderSetArg(shader, "vpr", &vpr);
        }
        break;
    }
    case kRlViewKindOpenGL: {
        status |= OwnMatrix(shader, data, 0, "model matrix", face->model);
        status |= OwnMatrix(shader, data, 1, "projection matrix", face->projectionMatrix);
        const std::pair<const char *, double> reals[] = {{"left", face->left},
                                                         {"right", face->right},
                                                         {"bottom", face->bottom},
                                                         {"top", face->top},
                                                         {"near distance", face->nearDistance},
                                                         {"far distance", face->farDistance}};
        for (const auto &[name, value] : reals) {
            LtData d = Real(value);
            status |= LiShaderSetArg(shader, name, &d);
        }
        LtData projection = Word(LtTypeEnum, face->projection), flags = Word(LtTypeBitfield, face->glFlags);
        status |= LiShaderSetArg(shader, "projection", &projection);
        status |= LiShaderSetArg(shader, "flags", &flags);
        break;
    }
    case kRlViewKindMatrix:
        status |= OwnMatrix(shader, data, 0, "world to screen", face->worldToScreen);
        status |= OwnMatrix(shader, data, 1, "screen to world", face->screenToWorld);
        break;
    default:
        break;
    }
    return status;
}

// Evaluation (entries 2 and 3): the instance's arguments delivered to the
// view it serves as the kind delivers them.
template <LtNat32 Kind>
LtStatus Evaluate(LtShaderPrototype, void *, void *data)
{
    _LtView *v = ServedView(Kind, data);
    if (!v)
        return kRlViewBadArgument;
    RlViewInterface face{};
    RlViewInterface **cell = v->cell;
    const bool attached =
        cell && *cell && (*cell)->shader && LiShaderGetData((*cell)->shader) == data && (*cell)->kind == Kind;
    if (attached)
        face = **cell;
    face.kind = Kind;
    FaceFromData(Kind, data, &face);
    RlViewInterface *pointer = &face;
    const LtStatus status = RlViewKindRun(Kind, v, &pointer);
    if (Kind == kRlViewKindOpenGL) {
        // The projection matrix the frustum gave, or the identity, and its
        // flag go back into the instance.
        Put(data, 1, kGLFlags, Word(LtTypeBitfield, face.glFlags));
        if (void *m = Get(data, kGLProjectionMatrix).value.ptr)
            std::memcpy(m, face.projectionMatrix, sizeof face.projectionMatrix);
    }
    if (attached)
        **cell = face;
    return status;
}

// Preparation (entry 4): a perspective field above 179 is corrected with
// diagnostic 489; the view is marked for re-evaluation.
template <LtNat32 Kind>
LtStatus Prepare(void *data)
{
    if (Kind == kRlViewKindPinhole || Kind == kRlViewKindGeneral) {
        const double dimension = Get(data, kDimension).value.d;
        if (Get(data, kProjection).value.n32 == 2 && dimension > 179) {
            LiDiagnosticBegin(0, 489, kRlViewModule);
            LiDiagnosticDouble(dimension);
            LiDiagnosticEnd();
            Put(data, 1, kDimension, Real(179));
        }
    }
    if (_LtView *v = ServedView(Kind, data))
        RlViewInvalidate(v);
    return 0;
}

// The default matrices of the OpenGL and matrix views, for row vectors.
const double kModelDefault[16] = {0, 0, 1, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 1};
const double kProjectionDefault[16] = {0.75, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1.002, -1, 0, 0, -2.002, 0};
const double kWorldToScreenDefault[16] = {-0.5, -0.5, -1.001, -1, 0.375, 0,   0, 0,
                                          0,    -0.5, 0,      0,  0.5,   0.5, 0, 1};
const double kScreenToWorldDefault[16] = {0,      2.66667, 0, 0,      0, 0,        -2, 0,
                                          -0.999, 0,       0, -0.999, 0, -1.33333, 1,  1};

// Instance initialisation (entry 5): the interface kind, and the OpenGL and
// matrix views' own matrices in their two uniforms and first arguments.
template <LtNat32 Kind>
LtStatus Initialise(void *data)
{
    Put(data, 1, ClassPosition(Kind), Word(LtTypeNat32, kViewInterface));
    if (Kind != kRlViewKindOpenGL && Kind != kRlViewKindMatrix)
        return 0;
    const double *defaults[2] = {Kind == kRlViewKindOpenGL ? kModelDefault : kWorldToScreenDefault,
                                 Kind == kRlViewKindOpenGL ? kProjectionDefault : kScreenToWorldDefault};
    for (LtNat32 i = 0; i < 2; ++i) {
        auto *m = static_cast<double *>(LiAllocate(16 * sizeof(double)));
        if (!m)
            return kNoMemory;
        std::memcpy(m, defaults[i], 16 * sizeof(double));
        if (Kind == kRlViewKindMatrix && i == 1)
            vc::Invert(kWorldToScreenDefault, m); // exact, where the table rounds
        LtData pointer = RlDataPointer(m);
        Put(data, 2, i, pointer);
        Put(data, 1, i, pointer);
    }
    return 0;
}

// Instance release (entry 6): the own matrices are freed and the pointers
// to them cleared.
template <LtNat32 Kind>
LtStatus Release(void *data)
{
    if (Kind != kRlViewKindOpenGL && Kind != kRlViewKindMatrix)
        return 0;
    for (LtNat32 i = 0; i < 2; ++i) {
        LtData own{};
        RlShaderDataGetItem(data, 2, i, &own);
        if (!own.value.ptr)
            continue;
        if (Get(data, i).value.ptr == own.value.ptr)
            Put(data, 1, i, RlDataPointer(nullptr));
        Put(data, 2, i, RlDataPointer(nullptr));
        LiDeallocate(own.value.ptr);
    }
    return 0;
}

LtData Function(LtFunc f)
{
    LtData d{};
    d.type = LtTypeFunc;
    d.value.func = f;
    return d;
}

template <LtNat32 Kind>
LtStatus Construct()
{
    const std::string name = kClassNames[Kind];
    LtStatus status = 0;
    // The arguments, then the two internal ones.
    std::vector<RlParameter *> made;
    LtNat32 id = 1;
    for (const Argument &a : Arguments(Kind)) {
        RlParameter *p = nullptr;
        const LtData fallback = Value(a);
        status |= LiParameterCreate(kOwnArgument, a.type, 0, a.name, &fallback, kClassVersion, id++, &p);
        if (p) {
            made.push_back(p);
            status |= Constrain(p, a);
        }
    }
    const LtData internals[2] = {Word(LtTypeNat32, 0), RlDataPointer(nullptr)};
    const char *const internalNames[2] = {"interface class", "interface data"};
    for (int i = 0; i < 2; ++i) {
        RlParameter *p = nullptr;
        LtData fallback = internals[i];
        fallback.type = i == 0 ? LtTypeNat32 : LtTypeGenericPtr;
        status |= LiParameterCreate(kOwnArgument | kHiddenArgument, fallback.type, 0, internalNames[i],
                                    &fallback, kClassVersion, id++, &p);
        if (p)
            made.push_back(p);
    }
    // The OpenGL and matrix views' two unnamed pointer uniforms.
    std::vector<RlParameter *> uniforms;
    if (Kind == kRlViewKindOpenGL || Kind == kRlViewKindMatrix) {
        for (LtNat32 i = 0; i < 2; ++i) {
            RlParameter *p = nullptr;
            status |= LiParameterCreate(kOwnArgument, LtTypeGenericPtr, 0, "", nullptr, 0, i, &p);
            if (p)
                uniforms.push_back(p);
        }
    }
    RlCollection *names = LiHistoryCreate();
    RlCollection *parameters = LiCollectionCreate((name + "_params").c_str());
    RlCollection *uniformList = uniforms.empty() ? nullptr : LiCollectionCreate((name + "_uniforms").c_str());
    auto *record = static_cast<NameRecord *>(LiAllocate(sizeof(NameRecord)));
    auto *copy = static_cast<char *>(LiAllocate(name.size() + 1));
    if (!names || !parameters || (!uniforms.empty() && !uniformList) || !record || !copy)
        status |= kNoMemory;
    if (status == 0) {
        std::memcpy(copy, name.c_str(), name.size() + 1);
        *record = NameRecord{kNamesTag, kInterfaceClass, copy, kClassVersion};
        status |= LiHistoryAddElement(names, record);
        if (status == 0) {
            record = nullptr;
            copy = nullptr;
        }
        status |= LiCollectionAddList(parameters, static_cast<LtNat32>(made.size()),
                                      reinterpret_cast<void **>(made.data()));
        if (uniformList)
            status |= LiCollectionAddList(uniformList, static_cast<LtNat32>(uniforms.size()),
                                          reinterpret_cast<void **>(uniforms.data()));
    }
    if (status == 0)
        status = LiShaderPrototypeCreate(kInterfaceClass, names, parameters, nullptr, uniformList);
    if (status) {
        // Nothing was handed over: the parts are freed here, each once.
        LiDeallocate(record);
        LiDeallocate(copy);
        if (names)
            LiHistoryDestroy(names, FreeNameRecord);
        if (parameters)
            LiCollectionDestroy(parameters, [](void *, int) -> LtStatus { return 0; });
        if (uniformList)
            LiCollectionDestroy(uniformList, [](void *, int) -> LtStatus { return 0; });
        for (RlParameter *p : made)
            DestroyDefinition(p, 0);
        for (RlParameter *p : uniforms)
            DestroyDefinition(p, 0);
        return LiShaderPrototypeCommit(status);
    }
    static const LtNat32 kDefaultFlags[8] = {0, 0, 4, 0x440023, 0, 0, 0, 0};
    LtData flags = RlDataPointer(kDefaultFlags);
    status |= LiShaderPrototypeSetArg(RlShaderPrototypeGetPending(), "RLD:default flags", nullptr, &flags);
    const LtData evaluate = Function(reinterpret_cast<LtFunc>(Evaluate<Kind>));
    status |= LiShaderSetEntry(2, &evaluate);
    status |= LiShaderSetEntry(3, &evaluate);
    const LtData prepare = Function(reinterpret_cast<LtFunc>(Prepare<Kind>));
    status |= LiShaderSetEntry(4, &prepare);
    const LtData initialise = Function(reinterpret_cast<LtFunc>(Initialise<Kind>));
    status |= LiShaderSetEntry(5, &initialise);
    const LtData release = Function(reinterpret_cast<LtFunc>(Release<Kind>));
    status |= LiShaderSetEntry(6, &release);
    const LtData none = Function(nullptr);
    for (LtNat32 entry : {11u, 13u, 14u, 15u})
        status |= LiShaderSetEntry(entry, &none);
    return LiShaderPrototypeCommit(status);
}

// The kind of an instance of one of the five classes; -1 for any other
// shader.
int KindOf(LtShader shader)
{
    LtNat32 shaderClass = 0;
    const char *name = nullptr;
    if (!shader || LiShaderEnquire(shader, &shaderClass, &name, nullptr, nullptr) != 0 ||
        shaderClass != kInterfaceClass || !name)
        return -1;
    for (LtNat32 k = 0; k < kRlViewKindCount; ++k)
        if (std::strcmp(name, kClassNames[k]) == 0)
            return static_cast<int>(k);
    return -1;
}

void Serve(LtShader shader, LtNat32 kind, _LtView *v)
{
    if (void *data = LiShaderGetData(shader))
        Put(data, 1, DataPosition(kind), RlDataPointer(v));
}

} // namespace

LtStatus rls_general_view(void)
{
    return Construct<kRlViewKindGeneral>();
}

LtStatus rls_matrix_view(void)
{
    return Construct<kRlViewKindMatrix>();
}

LtStatus rls_opengl_view(void)
{
    return Construct<kRlViewKindOpenGL>();
}

LtStatus rls_pinhole_view(void)
{
    return Construct<kRlViewKindPinhole>();
}

LtStatus rls_unknown_view(void)
{
    return Construct<kRlViewKindNone>();
}

LtStatus RlViewClassesDefine()
{
    // Before the shader database runs in this context (or when it is not
    // installed) the views keep their kinds without classes.
    if (!LiContext(155))
        return 0;
    LtStatus status = 0;
    static LtStatus (*const kConstructors[])(void) = {rls_general_view, rls_matrix_view, rls_opengl_view,
                                                      rls_pinhole_view, rls_unknown_view};
    static const LtNat32 kOrder[] = {kRlViewKindGeneral, kRlViewKindMatrix, kRlViewKindOpenGL,
                                     kRlViewKindPinhole, kRlViewKindNone};
    for (int i = 0; i < 5; ++i)
        if (!RlShaderPrototypeExists(kInterfaceClass, kClassNames[kOrder[i]]))
            status |= kConstructors[i]();
    return status;
}

const char *RlViewClassName(LtNat32 kind)
{
    return kind < kRlViewKindCount ? kClassNames[kind] : nullptr;
}

void RlViewInterfaceRefresh(RlViewInterface **cell)
{
    if (!cell || !*cell || !(*cell)->shader)
        return;
    if (void *data = LiShaderGetData((*cell)->shader))
        FaceFromData((*cell)->kind, data, *cell);
}

LtStatus RlViewInterfacePublish(RlViewInterface **cell)
{
    if (!cell || !*cell || !(*cell)->shader)
        return 0;
    return Publish(*cell);
}

LtStatus RlViewInterfacePrepare(_LtView *v)
{
    if (!v || !v->cell || !*v->cell || !(*v->cell)->shader)
        return 0;
    Serve((*v->cell)->shader, (*v->cell)->kind, v);
    return LiShaderReset((*v->cell)->shader);
}

LtStatus RlViewInterfaceExecute(_LtView *v, RlViewInterface **cell)
{
    LtShader shader = (*cell)->shader;
    LtData entry{};
    if (LiShaderGetEntry(shader, 2, &entry) != 0 || !entry.value.func)
        return RlViewKindRun((*cell)->kind, v, cell);
    Serve(shader, (*cell)->kind, v);
    typedef LtStatus (*EvaluationEntry)(LtShaderPrototype, void *, void *);
    return reinterpret_cast<EvaluationEntry>(entry.value.func)(LiShaderGetShaderPrototype(shader), nullptr,
                                                               LiShaderGetData(shader));
}

void RlViewInterfaceRelease(RlViewInterface *face)
{
    // An instance that outlives the view (someone else holds a reference)
    // serves the current view from then on, never the view that went.
    if (face && face->shader)
        Serve(face->shader, face->kind, nullptr);
    if (face && face->shader)
        LiShaderDestroy(face->shader);
    if (face)
        face->shader = nullptr;
}

void RlViewInterfaceDuplicate(const RlViewInterface *source, RlViewInterface *copy)
{
    copy->shader = nullptr;
    if (!source->shader)
        return;
    // The copy gets an instance of its own holding its own matrices, not
    // pointers to the source instance's.
    copy->shader = LiShaderCopy(source->shader);
    if (!copy->shader)
        return;
    // The copied instance's arguments are the current ones (the source's
    // cell may not have read them yet); the copy's cell takes them before
    // its own matrices are published.
    if (void *data = LiShaderGetData(copy->shader))
        FaceFromData(copy->kind, data, copy);
    Publish(copy);
}

LtShader LiViewGetInterface(LtView view)
{
    _LtView *v = RlViewData(view);
    if (!v)
        return nullptr;
    if (v->cell && *v->cell && (*v->cell)->shader)
        return (*v->cell)->shader;
    const LtNat32 kind = v->cell && *v->cell ? (*v->cell)->kind : kRlViewKindNone;
    LtShader shader = LiInterfaceCreate(kViewInterface, kClassNames[kind]);
    if (!shader)
        return nullptr;
    RlViewInterface **cell = v->cell;
    if (!cell || !*cell) {
        // A view without a kind takes an "unknown view" cell to hold it.
        cell = RlViewInterfaceCreate(kRlViewKindNone);
        if (!cell) {
            LiShaderDestroy(shader);
            return nullptr;
        }
        v->cell = cell;
    }
    (*cell)->shader = shader;
    Serve(shader, kind, v);
    Publish(*cell);
    return shader;
}

LtStatus LiViewSetInterface(LtView view, LtShader shader)
{
    _LtView *v = RlViewData(view);
    const int kind = KindOf(shader);
    if (!v || kind < 0)
        return kRlViewBadArgument;
    if (v->cell && *v->cell && (*v->cell)->shader == shader)
        return 0;
    // An instance another view holds stays with it: two owners would
    // destroy it twice.
    void *data = LiShaderGetData(shader);
    if (data && Get(data, DataPosition(static_cast<LtNat32>(kind))).value.ptr)
        return kRlViewBadArgument;
    RlViewInterface **cell = RlViewInterfaceCreate(static_cast<LtNat32>(kind));
    if (!cell)
        return kRlViewNoMemory;
    (*cell)->shader = shader;
    RlViewInterfaceRefresh(cell);
    Serve(shader, static_cast<LtNat32>(kind), v);
    return RlViewSetTypeInterface(v, static_cast<LtNat32>(kind), cell);
}
