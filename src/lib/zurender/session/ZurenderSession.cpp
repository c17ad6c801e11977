/*
 * Turns the fragments of a model into kit primitives and gives the kit session the state's view,
 * lights, effects and exposure. A build first gathers the fragments that pass the flag and clip
 * tests, then either takes back the primitives kept from an earlier build or makes new ones, and
 * hands the list to the kit session. Clip planes and line width have to be set before a build,
 * because culling and the reuse test read them. The kit session, the list being built, the kept
 * list and the material cache are shared state, and ownership of the primitives moves between
 * them.
 */
#include "session/ZurenderSession.h"

#include "appearance/ZuglAppearance.h"
#include "clip/LcOaClipPlane.h"
#include "clip/LcOaClipPlaneSet.h"
#include "element/LcOwForegroundElement.h"
#include "element/LcOwLightsElement.h"
#include "element/LcOwPrimitiveFlagsElement.h"
#include "element/LcOwRenderStyleElement.h"
#include "element/LcOwVistrelElement.h"
#include "fragment/LcOaFragment.h"
#include "geometry/BuildFragmentGeometry.h"
#include "geometry/ZuglGeometry.h"
#include "geometry/ZurenderProceduralClass.h"
#include "ligeom.h"
#include "lisesman.h"
#include "lishaddb.h"
#include "lishader.h"
#include "lixform.h"
// The kit library binds transforms to primitives.
#define RL_XFORM_PRIMITIVE_BINDING
#include "xf_procl.h"
#include "material/LcOwMaterial.h"
#include "node/LcOcTraversable.h"
#include "node/LcOcVisitor.h"
#include "paged/ZuglGeomRef.h"
#include "paging/LcUPage.h"
#include "path/LcOaFragPath.h"
#include "registry/LcUSysRegistry.h"
#include "geomnode/LcOaExGeometry.h"
#include "session/ZurenderStateFacade.h"
#include "view/ZurenderSessionView.h"
#include "sn_api.h"
#include "state/LcOpState.h"
#include "texture/LcOwTextureSpace.h"
#include "util/LcOwUtil.h"
#include "viewer/LcOaViewer.h"
#include "viewpoint/LcNvViewPoint.h"

#include <cstdint>

// Names the session constructed last; an older session that is destroyed later leaves it alone.
ZurenderSession *ZurenderSession::m_session_instance = nullptr;

// A converted default material, owned by the session's cache.
struct ZurenderSession::MaterialCell
{
    // Takes ownership of the material; a null one is allowed and then nothing is destroyed.
    explicit MaterialCell(_LtMaterial *material) : m_material(material) {}
    ~MaterialCell()
    {
        if (m_material)
            LiMaterialDestroy(m_material);
    }
    // Copying is barred because two cells would destroy the same material twice.
    MaterialCell(const MaterialCell &) = delete;
    MaterialCell &operator=(const MaterialCell &) = delete;
    _LtMaterial *m_material;
};

namespace
{

constexpr const char *kSessionName = "TarnwickSession";
constexpr const char *kSection = "Vistrel";
// Settings look-up: the user's section first, the default written back.
constexpr LcUSysRegistry::Mode kUserFirst = 9;

// Kit controls.
constexpr LtNat32 kGeometryControl = 0x20009, kGeometryControlValue = 0x1800;
constexpr LtNat32 kJournalControl = 0x10006;
// Creation failure of the session: the kit diagnostic posted.
constexpr LtStatus kCreateFailedDiagnostic = 0x20000012;
constexpr LtNat32 kCreateFailedMessage = 358, kCreateFailedSeverity = 2;
constexpr LtStatus kNoSession = 0x40000012;

// Shader classes and entity variables.
constexpr LtNat32 kRenderStyleClass = 0x8C0001, kTextureSpaceClass = 0x50005, kForegroundClass = 0x50006,
                  kBackgroundClass = 0x50007, kLightClass = 0x50008;
constexpr LtNat32 kEntityShaderVariable = 65;
constexpr LtNat32 kRenderStyleFlagsVariable = 0x1108005, kRenderStyleModeVariable = 0x1108002;
constexpr LtNat32 kAutoExposureStyleMode = 1376;
constexpr LtNat32 kViewRenderStyleVariable = 0xB08411;
constexpr LtNat32 kStudioModeVariable = 0x60800A, kStudioFlagsVariable = 0x60C001;
constexpr LtNat32 kStudioFlags = 0x40000010;
constexpr LtNat32 kSceneryVariable = 0x80C001, kSceneryOff = 0x40000004, kSceneryOn = 0x80000004;
constexpr LtNat32 kAttach = 0x30000;
constexpr LtNat32 kAutoSetupShaderArgument = 5;
// Action codes of the primitive-list action: the model list, owned by the
// session; the extra (selected) list.
constexpr LtNat32 kModelListOwned = 36, kSelectedList = 8;
// The model list's primitives taken back from the session, which neither
// keeps nor destroys them (remove, owned by the caller, of a copy of the
// given list).
constexpr LtNat32 kModelListTakeBack = 0x36;
// Primitive entity kind of a material.
constexpr LtNat32 kMaterialEntityKind = 3;

// Fragment flags.
constexpr unsigned kDrawnPrimitives = 0x10000 | 0x20000;
// The kind bits are 16 to 19, and the shift brings them down to 0 to 3: flags of 0x20000 give the
// kind mask 2.
constexpr unsigned kPrimitiveKinds = 0xF0000, kPrimitiveKindsShift = 16;
constexpr unsigned kVertexColours = 2;

// The state's element of the class (the element classes' own Get() names
// their kit entity).
template <class Element>
Element *StateElement(const LcOpState *state)
{
    // The static cast relies on the state storing, under a class index, an element of just that
    // class. A null state gives null, which callers treat like a missing element.
    return state ? const_cast<Element *>(
                       static_cast<const Element *>(state->GetElement(Element::GetClassIndex())))
                 : nullptr;
}

LtData Bitfield(LtNat32 value)
{
    return RlDataNat32(value, LtTypeBitfield);
}

LtData Enumeration(LtNat32 value)
{
    return RlDataNat32(value, LtTypeEnum);
}

LtData Boolean(LtNat32 value)
{
    return RlDataNat32(value, LtTypeBoolean);
}

// Bit 2 of a kit status marks a failure, so that bit alone is tested and other bits do not stop
// the read. A null entity and a failed read both give null, so the caller needs one check.
_LtEntity *EntityVariable(_LtEntity *entity, LtNat32 code)
{
    LtData d{};
    if (!entity || (LiEntityGetVariable(entity, code, &d) & 2))
        return nullptr;
    return static_cast<_LtEntity *>(d.value.ptr);
}

// The shader returned is borrowed from the entity: callers may read, compare or copy it but must
// not destroy it.
_LtShader *EntityShader(_LtEntity *entity)
{
    LtData d{};
    if (!entity || (LiEntityGetVariable(entity, kEntityShaderVariable, &d) & 2))
        return nullptr;
    return static_cast<_LtShader *>(d.value.ptr);
}

// Walks the model for the session: every fragment that draws triangles or
// lines is added; once memory runs out no node is entered and no shape is
// added any more.
class ZurenderRenderVisitor : public LcOcVisitor
{
public:
    explicit ZurenderRenderVisitor(ZurenderSession *session) : m_session(session) {}
    Action BeginVisit(LcOcTraversable *) override { return m_stopped ? ePRUNE : eCONTINUE; }
    void VisitShape(LcOcShape *shape) override
    {
        if (m_stopped || !(shape->GetFlags() & kDrawnPrimitives))
            return;
        auto *fragment = dynamic_cast<LcOaFragment *>(shape);
        // A shape of another class casts to null and is passed over without ending the walk. While
        // the session is gathering, AddShape returns nothing but kShapeAdded, so a stop can come
        // only from a walk that makes primitives directly.
        if (fragment && m_session->AddShape(fragment) != ZurenderSession::kShapeAdded)
            m_stopped = 1;
    }
    int IsStopped() const { return m_stopped; }

private:
    ZurenderSession *m_session;
    int m_stopped = 0;
};

// Copies an argument, scaled when it is a length, as a point, or as a
// direction normalised again.
void ScaleArgument(_LtShader *from, _LtShader *to, const char *name, double factor)
{
    LtData d{};
    if (LiShaderGetArg(from, name, &d) & 2)
        return;
    // The type decides which member of the value is valid: both LtTypeFloat and LtTypeDouble use
    // the double, LtTypeSingle the float. A scale of 4 with a factor of 0.5 is stored as 2; a
    // value of another type is passed on unscaled.
    if (d.type == LtTypeFloat || d.type == LtTypeDouble)
        d.value.d *= factor;
    else if (d.type == LtTypeSingle)
        d.value.single = float(d.value.single * factor);
    LiShaderSetArg(to, name, &d);
}

void CopyPoint(_LtShader *from, _LtShader *to, const char *name)
{
    LtData d{};
    if (!(LiShaderGetArg(from, name, &d) & 2))
        LiShaderSetArg(to, name, &d);
}

void CopyDirection(_LtShader *from, _LtShader *to, const char *name)
{
    LcLVec3f v(0.0, 0.0, 0.0);
    LcOwUtil::GetShaderVector(from, name, &v);
    // (0, 3, 4) has length 5 and is stored as (0, 0.6, 0.8). A vector of length zero has no
    // direction and would divide by zero, so the target then keeps the argument it had.
    const double length = v.Length();
    if (length > 0.0)
        LcOwUtil::SetShaderVector(to, name, v * (1.0 / length));
}

} // namespace

// Construction does not throw on a kit failure: the status is posted as a diagnostic and the
// object stays, with a null kit session if that was what could not be made. A state passed in wins
// over the facade's.
ZurenderSession::ZurenderSession(LcOpState *state, ZurenderStateFacade *facade)
    : m_state(state), m_facade(facade)
{
    const LtStatus status = Create(kSessionName, nullptr);
    if (m_facade) {
        m_facade->m_session = this;
        if (!m_state)
            m_state = m_facade->m_state;
    }
    if (status & 2) {
        LiDiagnosticBegin(kCreateFailedDiagnostic, kCreateFailedMessage, kCreateFailedSeverity);
        LiDiagnosticNat32(status);
        LiDiagnosticEnd();
    }
    // Clipping starts switched on, so AddShape leaves out fragments flagged kFullyClipped and,
    // once planes are set, boxes wholly behind one of them.
    m_full_clip = 1;
    m_session_instance = this;
}

ZurenderSession::~ZurenderSession()
{
    // The session's primitives go with it, before the materials they name.
    Destroy();
    ClearDefaultMaterials();
    // The class is destroyed after Destroy has run, since the procedural primitives of the session
    // and of the kept list were made from it.
    if (m_procedural_class)
        LiProceduralClassDestroy(m_procedural_class);
    // Another session may have taken over the facade or the static pointer by now, so each is
    // reset only while it still names this object.
    if (m_facade && m_facade->m_session == this)
        m_facade->m_session = nullptr;
    if (m_session_instance == this)
        m_session_instance = nullptr;
}

// Makes the kit session, sets it as the current one, and only then applies the control and builds
// the default render style. Without a session the result is 2. Without the shader it is 0: the
// session stands, but GetRenderStyle gives null whenever the state has no style of its own.
LtStatus ZurenderSession::Create(const char *name, const char *second)
{
    m_session = LiEntityCreateSession(name, second);
    if (!m_session)
        return 2;
    LiSessionSet(m_session);
    const LtData control = Bitfield(kGeometryControlValue);
    LiControlSet(kGeometryControl, &control);

    _LtShader *shader = LiShaderCreate(kRenderStyleClass, "photorealistic");
    if (!shader)
        return 0;
    // Joining the results with OR keeps a failure bit through later successes: 0 | 2 | 0 is still
    // 2, which the constructor tests for.
    LtStatus status = 0;
    const LtData on = Boolean(1);
    status |= LiShaderSetArg(shader, "anti aliasing", &on);
    status |= LiShaderSetArg(shader, "anti alias edges", &on);
    status |= LiShaderSetArg(shader, "anti alias shadows", &on);
    const LtData quality = Enumeration(1);
    status |= LiShaderSetArg(shader, "texture quality", &quality);
    // The render style keeps a copy of the shader.
    m_default_render_style = LiEntityCreateRenderStyle(nullptr, shader);
    LiShaderDestroy(shader);
    if (m_default_render_style) {
        const LtData flags = Bitfield(1);
        status |= LiEntitySetVariable(m_default_render_style, kRenderStyleFlagsVariable, &flags);
    }
    return status;
}

// Each pointer is set to null as its object goes, so a second call, such as the destructor's after
// an explicit one, destroys nothing twice and returns kNoSession.
LtStatus ZurenderSession::Destroy()
{
    LtStatus status = kNoSession;
    // The kept primitives go while the kit session they came from still
    // is; its studio goes with it.
    DiscardKeptGeometry();
    ForgetStudio();
    // A session pointer with the value 1 is not handed to the kit for destruction; it is merely
    // forgotten, and the result stays kNoSession.
    if (m_session && m_session != reinterpret_cast<_LtEntity *>(1))
        status = LiEntityDestroy(m_session);
    m_session = nullptr;
    m_primitives = nullptr;
    // The kit has to let go of the auto setup before it is destroyed, or it would be left with a
    // pointer to a dead object.
    if (m_auto_setup) {
        LiShaderAutoSetupSet(nullptr);
        LiShaderAutoSetupDestroy(m_auto_setup);
        m_auto_setup = nullptr;
    }
    if (m_default_render_style) {
        LiEntityDestroy(m_default_render_style);
        m_default_render_style = nullptr;
    }
    return status;
}

LtStatus ZurenderSession::Activate()
{
    return LiSessionSet(m_session);
}

// Null stands for no session, a failed read or no list at all. The list still belongs to the kit
// session; DestroyGeometry also calls this to check that the session has really let go of it.
LtReference *ZurenderSession::GetPrimitives() const
{
    LtData d{};
    if (!m_session || (LiEntityGetVariable(m_session, kPrimitiveListVariable, &d) & 2))
        return nullptr;
    return static_cast<LtReference *>(d.value.ptr);
}

LtReference *ZurenderSession::GetSelectedPrimitives() const
{
    LtData d{};
    if (!m_session || (LiEntityGetVariable(m_session, kSelectedPrimitiveListVariable, &d) & 2))
        return nullptr;
    return static_cast<LtReference *>(d.value.ptr);
}

// Passing a list gives its ownership to the kit session, so the caller must drop its own pointer
// afterwards, as EndPrimitives does. Passing null leaves the session without a model list.
LtStatus ZurenderSession::SetPrimitives(LtReference *list)
{
    LtData arguments[3] = {RlDataNat32(kModelListOwned), RlDataNat32(0), RlDataPointer(list)};
    return LiEntityAction(m_session, kSetPrimitiveListAction, arguments);
}

// Goes through the same kit action as SetPrimitives; the first argument alone tells which of the
// two lists is meant.
LtStatus ZurenderSession::SetSelectedPrimitives(LtReference *list)
{
    LtData arguments[3] = {RlDataNat32(kSelectedList), RlDataNat32(0), RlDataPointer(list)};
    LiEntityAction(m_session, kSetPrimitiveListAction, arguments);
    return 0;
}

_LtEntity *ZurenderSession::GetScene() const
{
    return EntityVariable(m_session, kSceneVariable);
}

// A nonzero flag turns the scenery off, zero turns it on. The value starts zeroed, so a missing
// session or a failed read leaves the scene null and nothing is set. The status returned is that
// of finding the scene.
LtStatus ZurenderSession::DisableScenery(int flag)
{
    LtData d{};
    const LtStatus status = m_session ? LiEntityGetVariable(m_session, kSceneVariable, &d) : kNoSession;
    if (auto *scene = static_cast<_LtEntity *>(d.value.ptr)) {
        const LtData value = Bitfield(flag ? kSceneryOff : kSceneryOn);
        LiEntitySetVariable(scene, kSceneryVariable, &value);
    }
    return status;
}

// A result of 1 says that a build was run, not that each fragment got a primitive: fragments may
// be culled, yield no geometry or be cut off when memory runs out.
int ZurenderSession::BuildGeometry(LcOcTraversable *traversable)
{
    if (!traversable)
        return 0;
    // Building again without DestroyGeometry in between starts from nothing, kept primitives
    // included. Reuse is therefore possible only after DestroyGeometry, which sets the list aside
    // and resets m_geometry_built.
    if (m_geometry_built)
        ClearPrimitives();
    if (LcUSysRegistry::GetBoolean(kSection, "Journal", 0, kUserFirst)) {
        const LtData on = Bitfield(1);
        LiControlSet(kJournalControl, &on);
        m_journal_on = 1;
    }
    BeginPrimitives();
    // The fragments are gathered first: when they are those the kept
    // primitives were made from, those come back.
    m_gathering = 1;
    ZurenderRenderVisitor visitor(this);
    traversable->Visit(&visitor);
    m_gathering = 0;
    if (!ReuseKeptGeometry()) {
        DiscardKeptGeometry();
        // Recorded only when primitives are made anew; a reuse has just shown that the stored key
        // equals the current one.
        m_build_key = CurrentBuildKey();
        // The primitives are made in gathering order, which gives m_shapes the order that later
        // comparisons index by. When memory ends the loop early, m_shapes stays shorter than the
        // fragments gathered, so the next build of the same model fails the size test and does not
        // reuse the partial list.
        for (LcOaFragment *fragment : m_pending)
            if (MakeShape(fragment) != kShapeAdded)
                break;
    }
    // The gathered pointers are needed for this build alone and are dropped before it ends.
    m_pending.clear();
    EndPrimitives();
    m_geometry_built = 1;
    return 1;
}

// Takes the geometry off the kit session but tries to keep its primitives for the next build. It
// can do so only for a procedural build, since MakeShape fills m_shapes in that mode alone and the
// reuse test depends on it. All other cases end in ClearPrimitives.
int ZurenderSession::DestroyGeometry()
{
    // A procedural geometry handed to the session is taken back and kept
    // aside (the session destroys nothing it lets go this way); any other
    // goes.
    LtReference *list = m_use_procedural && m_geometry_built && !m_shapes.empty() ? GetPrimitives() : nullptr;
    // The copy is a second ring over the same primitives, which is what lets the loop further down
    // compare their pointers with those in m_shapes.
    LtReference *kept = list ? LiPrimitiveReferenceCopy(list, 0) : nullptr;
    bool taken = false;
    if (kept) {
        LtData arguments[3] = {RlDataNat32(kModelListTakeBack), RlDataNat32(0), RlDataPointer(kept)};
        // Success needs two things: the action must not fail, and the session must then report no
        // list. If either is missing, the primitives may still be the session's.
        taken = !(LiEntityAction(m_session, kSetPrimitiveListAction, arguments) & 2) && !GetPrimitives();
        // Only the copied ring is freed here, not the primitives, because the session still has
        // them and ClearPrimitives will deal with them.
        if (!taken)
            LiPrimitiveReferenceDestroy(kept, 0);
    }
    // Kept only when it is the list this session built, in its order.
    if (taken) {
        // The list is circular: the walk starts at next and ends when it comes back there. With
        // three shapes, the counter runs 0, 1, 2 and leaves as 3, which must equal
        // m_shapes.size(). A longer ring fails on the bound inside the loop, a shorter one on the
        // count after it.
        size_t at = 0;
        const auto *ring = reinterpret_cast<const RlGenericReference *>(kept);
        const RlGenericReference *n = ring->next;
        do {
            taken = at < m_shapes.size() && n->data == m_shapes[at].second;
            ++at;
            n = n->next;
        } while (taken && n != ring->next);
        taken = taken && at == m_shapes.size();
        // The list no longer belongs to the session, so it is destroyed here together with its
        // primitives, and m_shapes must not go on naming them.
        if (!taken) {
            LiPrimitiveReferenceDestroy(kept, 1);
            m_shapes.clear();
        }
    }
    if (taken) {
        m_kept_list = kept;
        // The converted materials do not outlive the geometry even when its primitives do, which
        // is why a reuse has to run RefreshShading over them before the list is handed over.
        ClearDefaultMaterials();
    } else {
        ClearPrimitives();
    }
    m_geometry_built = 0;
    if (m_journal_on) {
        const LtData off = Bitfield(0);
        LiControlSet(kJournalControl, &off);
        m_journal_on = 0;
    }
    return 1;
}

// Settles for the whole build whether primitives are procedural. The choice is stored because
// MakeShape, the build key and a later DestroyGeometry must all follow the same one, even if the
// setting changes in between.
void ZurenderSession::BeginPrimitives()
{
    m_use_procedural = !m_procedural_forced_off &&
                       LcUSysRegistry::GetBoolean(kSection, "Use procedural primitives", 1, kUserFirst);
    SetPrimitives(nullptr);
    if (m_primitives)
        LiPrimitiveReferenceDestroy(m_primitives, 1);
    m_primitives = nullptr;
    m_pending.clear();
}

void ZurenderSession::EndPrimitives()
{
    // The session owns the list and its primitives from here on.
    SetPrimitives(m_primitives);
    m_primitives = nullptr;
}

// Empties everything a build may have left: the session's list, a list still under construction,
// the kept list and the converted materials. The materials go last because the primitives refer to
// them.
int ZurenderSession::ClearPrimitives()
{
    SetPrimitives(nullptr);
    // A list not handed over yet is still this session's.
    if (m_primitives)
        LiPrimitiveReferenceDestroy(m_primitives, 1);
    m_primitives = nullptr;
    DiscardKeptGeometry();
    ClearDefaultMaterials();
    return 0;
}

// The list and m_shapes go together, since the entries of m_shapes point at the list's primitives.
// With no kept list this still clears m_shapes, so a new build starts with an empty record.
void ZurenderSession::DiscardKeptGeometry()
{
    if (m_kept_list)
        LiPrimitiveReferenceDestroy(m_kept_list, 1);
    m_kept_list = nullptr;
    m_shapes.clear();
}

// Collects what a fragment's primitive depends on, so that two equal keys mean the old primitive
// still fits. The fragment's address alone would not do: the same fragment can have been moved,
// given other flags or tied to other geometry since.
ZurenderSession::ShapeKey ZurenderSession::KeyOf(LcOaFragment *fragment)
{
    ShapeKey key;
    key.fragment = fragment;
    key.flags = fragment->GetFlags();
    key.shapeFlags = fragment->GetShapeFlags();
    key.primitiveFlags = GetPrimitiveFlags(fragment);
    key.appearanceIndex = fragment->GetAppearanceIndex();
    key.appearance = fragment->Appearance();
    const LcLBox3f box = fragment->GetLocalBox();
    for (int i = 0; i < 3; ++i) {
        key.box[i] = box.GetMin()[i];
        key.box[3 + i] = box.GetMax()[i];
    }
    // The page id, checksum, offset and scale are compared along with the reference's address, so
    // a reference that now stands for other contents is noticed. A fragment without a reference
    // leaves these fields as ShapeKey initialises them.
    if (const ZuglGeomRef *ref = fragment->GetGeomRef()) {
        key.geometry = ref;
        key.page = ref->GetPageId();
        key.checksum = ref->GetUserChecksum();
        for (int i = 0; i < 3; ++i)
            key.offset[i] = ref->GetUserOffset()[i];
        key.offset[3] = ref->GetUserScale();
    }
    LcLTransform3f toWorld;
    fragment->GetLocalToWorldMatrix(&toWorld);
    const LcLMatrix4f m = toWorld.GetMatrix();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            key.matrix[4 * r + c] = m[r][c];
    return key;
}

// Holds the settings that apply to the build as a whole, whereas KeyOf covers one fragment. A
// change to any of them makes the whole kept list unusable.
ZurenderSession::BuildKey ZurenderSession::CurrentBuildKey() const
{
    BuildKey key;
    key.procedural = m_use_procedural;
    key.fullClip = m_full_clip;
    key.lineWidth = m_line_width;
    key.clipPlanes = m_num_clip_planes;
    for (int i = 0; i < m_num_clip_planes && i < kMaxClipPlanes; ++i) {
        // Each plane fills four places, the normal and then the distance: plane 2 takes places 8
        // to 11.
        const LcLPlane3f &plane = m_clip_frustum.GetPlane(i);
        for (int k = 0; k < 3; ++k)
            key.planes[4 * i + k] = plane.GetNormal()[k];
        key.planes[4 * i + 3] = plane.GetDistance();
    }
    return key;
}

// Gives back the kept list only if the settings match and the gathered fragments are the same ones
// in the same order; one difference rejects the whole list. On false nothing has been changed, and
// the caller discards the list.
bool ZurenderSession::ReuseKeptGeometry()
{
    if (!m_kept_list || !m_use_procedural || !(CurrentBuildKey() == m_build_key) ||
        m_pending.size() != m_shapes.size())
        return false;
    // All keys are compared before the first primitive is touched, so a mismatch near the end
    // cannot leave the list half refreshed.
    for (size_t i = 0; i < m_pending.size(); ++i)
        if (!(KeyOf(m_pending[i]) == m_shapes[i].first))
            return false;
    for (size_t i = 0; i < m_pending.size(); ++i)
        RefreshShading(m_shapes[i].second, m_pending[i]);
    // Ownership moves to the list under construction, which EndPrimitives passes on. Clearing
    // m_kept_list prevents a later DiscardKeptGeometry from destroying primitives that the session
    // then owns.
    m_primitives = m_kept_list;
    m_kept_list = nullptr;
    return true;
}

// Material and texture space are not part of the shape key, so they are set again on each reuse as
// well as on a new procedural primitive.
void ZurenderSession::RefreshShading(_LtPrimitive *primitive, LcOaFragment *fragment)
{
    if (_LtMaterial *material = MaterialForFragment(fragment))
        LiPrimitiveSetMaterial(primitive, material);
    _LtShader *space = TextureSpaceForFragment(fragment);
    // Set even when null, so that a texture space from an earlier build does not stay on a
    // fragment that no longer needs one.
    LiPrimitiveSetTextureSpace(primitive, space);
    if (space)
        LiShaderDestroy(space);
}

void ZurenderSession::ClearDefaultMaterials()
{
    m_default_materials.clear();
}

// Decides whether a fragment belongs in the build. A fragment that is left out also returns
// kShapeAdded, because the result only tells the caller whether to go on; kOutOfMemory is the one
// that stops it.
int ZurenderSession::AddShape(LcOaFragment *fragment)
{
    if (!fragment || (m_full_clip && (fragment->GetFlags() & kFullyClipped)))
        return kShapeAdded;
    const LcNvViewPoint *viewpoint = m_state ? m_state->GetCurrentView() : nullptr;
    if (viewpoint && viewpoint->HasPart(LcNvViewPoint::ePRIMITIVES)) {
        // A fragment stays if it shares at least one kind with the view. Flags of 0x20000 give 2,
        // so a view mask of 1 leaves it out and a mask of 3 lets it in.
        const unsigned kinds = (fragment->GetFlags() & kPrimitiveKinds) >> kPrimitiveKindsShift;
        if (!(kinds & viewpoint->GetPrimitives() & 0xF))
            return kShapeAdded;
    }
    if (m_full_clip && m_num_clip_planes > 0) {
        const LcLBox3f box = fragment->GetLocalBox();
        LcLTransform3f toWorld;
        fragment->GetLocalToWorldMatrix(&toWorld);
        // The planes are brought into the fragment's space instead of the box into the world,
        // where a turned box would need a larger box around it and the test would be less exact.
        LcLPickFrustum3f local = m_clip_frustum;
        local.Transform(toWorld.Inverse());
        for (int i = 0; i < m_num_clip_planes; ++i) {
            const LcLPlane3f &plane = local.GetPlane(i);
            // The fragment is dropped as soon as one plane has the whole box on its negative side.
            // Distances of -5 and -2 drop it; -1 and 3 mean that the plane cuts the box, and it
            // stays.
            if (plane.MinDistanceFromPlane(box) < 0.0 && plane.MaxDistanceFromPlane(box) < 0.0)
                return kShapeAdded;
        }
    }

    // While gathering, nothing is made yet: BuildGeometry needs the complete list of fragments
    // before it can tell whether the kept primitives still fit.
    if (m_gathering) {
        m_pending.push_back(fragment);
        return kShapeAdded;
    }
    return MakeShape(fragment);
}

// Makes the primitive of one fragment and appends it to the list under construction. In procedural
// mode the primitive gets the fragment and the session's class, and the class callbacks supply the
// geometry later; otherwise the geometry is built here and put in a group.
int ZurenderSession::MakeShape(LcOaFragment *fragment)
{
    // Made at the first shape and shared by later builds; only the destructor destroys it.
    if (!m_procedural_class) {
        m_procedural_class = LiProceduralClassCreate();
        if (m_procedural_class)
            ZurenderProceduralClass::RegisterProceduralCallbacks(m_procedural_class);
    }
    _LtPrimitive *primitive = nullptr;
    if (m_use_procedural) {
        primitive = m_procedural_class ? LiPrimitiveCreateProcedural(m_procedural_class, fragment) : nullptr;
    } else {
        LtReference *built = BuildFragmentGeometry(fragment, nullptr, nullptr, nullptr, 0);
        if (built) {
            primitive = LiPrimitiveCreateGroup(built);
            // The group holds its own copy of the ring.
            LiPrimitiveReferenceDestroy(built, primitive ? 0 : 1);
        }
    }
    // A fragment that yields nothing is skipped and the build goes on. In procedural mode it also
    // gets no entry in m_shapes, so the same model will fail the size test of the next reuse.
    if (!primitive)
        return kShapeAdded;
    AttachTransform(primitive, fragment);
    if (!m_use_procedural) {
        if (m_use_material_entities) {
            if (LcOwMaterial *material = GetUserMaterial(fragment))
                if (_LtEntity *entity = material->GetEntity())
                    LiPrimitiveSetEntity(primitive, kMaterialEntityKind, entity);
        } else {
            LiPrimitiveSetMaterial(primitive, MaterialForFragment(fragment));
        }
        _LtShader *space = TextureSpaceForFragment(fragment);
        LiPrimitiveSetTextureSpace(primitive, space);
        if (space)
            LiShaderDestroy(space);
    }
    if (m_use_procedural) {
        RefreshShading(primitive, fragment);
        // The entry is added together with the primitive so that the order of m_shapes matches the
        // order of the list, which DestroyGeometry checks link by link.
        m_shapes.emplace_back(KeyOf(fragment), primitive);
    }
    m_primitives = LiPrimitiveReferenceAppend(m_primitives, LiPrimitiveReferenceCreate(primitive));
    // Asked after the primitive has been appended, so the one that meets the memory limit still
    // belongs to the list and goes with it.
    if (LcUPage::PageOut(0, 0, nullptr) == LcUPage::ePAGE_OUT_FAILED)
        return kOutOfMemory;
    return kShapeAdded;
}

LtStatus ZurenderSession::AttachTransform(_LtPrimitive *primitive, LcOaFragment *fragment)
{
    LcLTransform3f toWorld;
    fragment->GetLocalToWorldMatrix(&toWorld);
    // The user offset of a paged geometry is taken out again here, so that the primitive ends up
    // where the fragment's own matrix puts it.
    if (const ZuglGeomRef *ref = fragment->GetGeomRef())
        toWorld.TranslateLeft(-ref->GetUserOffset());
    const LcLMatrix4f m = toWorld.GetMatrix();
    double matrix[16];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            matrix[4 * r + c] = m[r][c];
    // The matrix is passed row by row: the element in row 3, column 0 is at place 12. The local
    // handle is destroyed once the primitive has been given the transform.
    _LtTransform *transform = LiTransformDefine(matrix);
    const LtStatus status = LiPrimitiveSetTransform(primitive, transform);
    if (transform)
        LiTransformDestroy(transform);
    return status;
}

// Returns a new shader that the caller has to destroy, or null. The scale goes in as a reciprocal:
// a unit scale of 0.5 is stored as 2.
_LtShader *ZurenderSession::BoxTextureSpace(double scale)
{
    _LtShader *shader = LiShaderCreate(kTextureSpaceClass, "local auto axis");
    if (!shader)
        return nullptr;
    const LtData value = RlDataReal(1.0 / scale, LtTypeFloat);
    LiShaderSetArg(shader, "scale", &value);
    return shader;
}

// Works on a copy, so the texture space held by the state keeps its values however often it is
// converted. The caller owns the copy.
_LtShader *ZurenderSession::OtherTextureSpace(LcOwTextureSpace *space, LcOaFragment *, double scale)
{
    _LtShader *stored = space ? space->GetTextureSpace() : nullptr;
    _LtShader *copy = stored ? LiShaderCopy(stored) : nullptr;
    if (!copy)
        return nullptr;
    const double k = 1.0 / scale;
    // Each mapping names its lengths and directions differently, so only the arguments of the one
    // in use are adjusted: 1 has a single scale and two directions, 2 and 3 have two scales and
    // one axis. What is not adjusted stays as LiShaderCopy left it.
    switch (space->GetMapping()) {
    case 1:
        ScaleArgument(stored, copy, "scale", k);
        CopyPoint(stored, copy, "origin");
        CopyDirection(stored, copy, "normal vector");
        CopyDirection(stored, copy, "up");
        break;
    case 2:
    case 3: {
        const bool cylinder = space->GetMapping() == 2;
        ScaleArgument(stored, copy, cylinder ? "scale around axis" : "latitude scale", k);
        ScaleArgument(stored, copy, cylinder ? "scale along axis" : "longitude scale", k);
        CopyPoint(stored, copy, "origin");
        CopyPoint(stored, copy, "centre point");
        CopyDirection(stored, copy, "axis direction");
        break;
    }
    default:
        break;
    }
    return copy;
}

// Tries the texture space the state holds for the fragment's geometry node first, then the
// fragment's own texture coordinates, and last a box mapping. Null means that no shader is needed
// or that none could be made; any other result belongs to the caller, who must destroy it.
_LtShader *ZurenderSession::TextureSpaceForFragment(LcOaFragment *fragment)
{
    if (!fragment)
        return nullptr;
    const double scale = LcOwUtil::UnitScale(m_state, fragment->GetFragPath());
    const LcOwVistrelElement *element = StateElement<LcOwVistrelElement>(m_state);
    const LcOaFragPath *path = fragment->GetFragPath();
    const auto *geometry = path ? dynamic_cast<const LcOaExGeometry *>(path->GetNode()) : nullptr;
    if (element && geometry) {
        if (LcOwTextureSpace *space = element->GetTextureSpaceDict().Find(geometry)) {
            _LtShader *shader = nullptr;
            switch (space->GetMapping()) {
            case 0:
                shader = BoxTextureSpace(scale);
                break;
            case 1:
            case 2:
            case 3:
                shader = OtherTextureSpace(space, fragment, scale);
                break;
            default:
                break;
            }
            // If the stored space could not be turned into a shader, or has another mapping
            // number, the search goes on below as if there were none.
            if (shader)
                return shader;
        }
    }
    if (LcOwVistrelElement::HasTextureCoordinates(fragment->Geometry()))
        return nullptr;
    return BoxTextureSpace(scale);
}

// An indexed appearance of the viewer comes first, then the user's material, then the fragment's
// own appearance; index 0 means that there is no indexed one. The result is borrowed from the
// cache or from the user's material, so callers do not destroy it.
_LtMaterial *ZurenderSession::MaterialForFragment(LcOaFragment *fragment)
{
    if (!fragment)
        return nullptr;
    const int index = fragment->GetAppearanceIndex();
    const LcOaViewer *viewer = m_state ? m_state->GetViewer() : nullptr;
    if (index && viewer)
        if (ZuglAppearance *appearance = viewer->GetIndexedAppearance(unsigned(index)))
            return MakeMaterial(appearance, fragment);
    if (LcOwMaterial *material = GetUserMaterial(fragment)) {
        material->GetEntity();
        return material->GetMaterial();
    }
    return MakeMaterial(fragment->Appearance(), fragment);
}

// Converts a material once and gives the same kit material to all fragments that share it, until
// ClearDefaultMaterials runs. A failed conversion is not stored, so the next fragment tries again.
_LtMaterial *ZurenderSession::MakeMaterial(ZuglAppearance *appearance, LcOaFragment *fragment)
{
    const ZuglMaterial *material = appearance ? appearance->GetMaterial() : nullptr;
    const ZuglGeometry *geometry = fragment ? fragment->Geometry() : nullptr;
    const int colours = geometry && (geometry->GetVertexProps() & kVertexColours) ? 1 : 0;
    // One source material can need two conversions, with and without vertex colours. The flag is
    // added to the address: a material at 0x1000 is found under 0x1000 or 0x1001. This relies on
    // no other material starting at an odd address. A missing material uses the keys 0 and 1.
    const void *key =
        reinterpret_cast<const void *>(reinterpret_cast<std::uintptr_t>(material) + unsigned(colours));
    auto found = m_default_materials.find(key);
    if (found != m_default_materials.end())
        return found->second->m_material;
    _LtMaterial *converted = LcOwUtil::ConvertMaterial(material, colours);
    if (!converted)
        return nullptr;
    m_default_materials.emplace(key, std::make_unique<MaterialCell>(converted));
    return converted;
}

LcOwMaterial *ZurenderSession::GetUserMaterial(LcOaFragment *fragment)
{
    const LcOwVistrelElement *element = StateElement<LcOwVistrelElement>(m_state);
    if (!element || !fragment)
        return nullptr;
    return element->FindUserMaterial(fragment->GetFragPath());
}

// Without the element the flags count as 0. They enter the shape key, so changing a fragment's
// flags makes the next build create new primitives.
unsigned ZurenderSession::GetPrimitiveFlags(LcOaFragment *fragment)
{
    const LcOwPrimitiveFlagsElement *element = StateElement<LcOwPrimitiveFlagsElement>(m_state);
    if (!element || !fragment)
        return 0;
    return element->GetPathKIVOFlags(fragment->GetFragPath());
}

// Also sets the clip planes and line width that the next build reads, so it belongs before
// BuildGeometry. Without a viewer the size is 0 by 0 and the line width 0. A config passed in wins
// over the view's own.
LtStatus ZurenderSession::SetView(ZurenderSessionView *view, const LcNvCamera &camera,
                                  const LcOaClipPlaneSet &planes, _LtView *config)
{
    const LcOaViewer *viewer = m_state ? m_state->GetViewer() : nullptr;
    int width = 0, height = 0;
    double lineWidth = 0.0;
    if (viewer) {
        viewer->GetWindowSize(&width, &height);
        lineWidth = viewer->GetLineWidth();
    }
    SetViewClipping(planes, lineWidth);
    if (!config && view)
        config = view->GetViewConfig();
    if (view)
        view->SetSize(width, height, 0);
    return LcOwUtil::ConvertView(camera, width, height, config, nullptr);
}

void ZurenderSession::SetViewClipping(const LcOaClipPlaneSet &planes, double lineWidth)
{
    // The fraction is cut off, so 2.7 becomes 2; zero and negative widths become 0, since a
    // negative value must not be converted to unsigned.
    m_line_width = lineWidth > 0.0 ? unsigned(lineWidth) : 0u;
    LcLPlane3f copied[kMaxClipPlanes];
    int count = 0;
    // Disabled planes are left out and do not count towards kMaxClipPlanes. The enabled ones close
    // up in order, so planes 0 and 2 of three become places 0 and 1; enabled planes beyond the
    // limit are ignored.
    for (int i = 0; i < planes.Size() && count < kMaxClipPlanes; ++i) {
        const LcOaClipPlane *plane = planes.Get(i);
        if (plane && plane->m_enabled)
            copied[count++] = plane->m_plane;
    }
    m_clip_frustum = LcLPickFrustum3f(copied, count);
    m_num_clip_planes = count;
}

// Compares the lights that are on, in order, with the list stored when the studio was made. The
// same entity must stand at the same place and its shader must equal the stored copy, so editing,
// adding, removing or reordering lights ends the reuse.
bool ZurenderSession::LightsUnchanged(_LtEntity *scene) const
{
    if (!m_studio || !scene || scene != m_studio_scene)
        return false;
    const LcOwLightsElement *lights = StateElement<LcOwLightsElement>(m_state);
    size_t at = 0;
    for (int i = 0; lights && i < lights->GetNum(); ++i) {
        _LtEntity *light = lights->Get(i);
        if (!light || !LcOwUtil::IsLightOn(light))
            continue;
        if (at >= m_studio_lights.size() || m_studio_lights[at].source != light)
            return false;
        _LtShader *shader = EntityShader(light);
        const _LtShader *kept = m_studio_lights[at].shader;
        // Starts as 1, so a comparison that reports nothing counts as a difference and the studio
        // is rebuilt.
        LtNat32 differ = 1;
        if (!shader || !kept ||
            (LiShaderCompare(const_cast<_LtShader *>(kept), shader, &differ, nullptr) & 2) || differ)
            return false;
        ++at;
    }
    // Fewer lights than before would pass each test in the loop; only this count notices that some
    // are gone.
    return at == m_studio_lights.size();
}

// Destroys the shader copies held for comparison but merely drops the pointer to the studio, which
// belongs to the scene it was attached to.
void ZurenderSession::ForgetStudio()
{
    for (StudioLight &light : m_studio_lights)
        if (light.shader)
            LiShaderDestroy(light.shader);
    m_studio_lights.clear();
    m_studio = nullptr;
    m_studio_scene = nullptr;
}

LtStatus ZurenderSession::SetLightsFromState()
{
    // The studio the scene has stays while the lights are those it was
    // made of, with the same shaders: new light shaders would make every
    // lit surface of an interactive renderer's cache stale.
    _LtEntity *scene = GetScene();
    if (LightsUnchanged(scene))
        return 0;
    ForgetStudio();
    _LtEntity *studio = LiEntityCreateLightStudio("Lighting Studio");
    if (!studio)
        return 2;
    const LtData mode = Enumeration(0);
    LiEntitySetVariable(studio, kStudioModeVariable, &mode);
    const LtData flags = Bitfield(kStudioFlags);
    LiEntitySetVariable(studio, kStudioFlagsVariable, &flags);
    LtStatus status = 0;
    std::vector<StudioLight> taken;
    const LcOwLightsElement *lights = StateElement<LcOwLightsElement>(m_state);
    // Turns false when a light or its shader could not be copied. The studio is still attached for
    // this frame, but it is not remembered, so the next call builds it again.
    bool copied = true;
    if (lights && lights->GetNum() > 0) {
        for (int i = 0; i < lights->GetNum(); ++i) {
            _LtEntity *light = lights->Get(i);
            if (light && LcOwUtil::IsLightOn(light)) {
                _LtShader *shader = EntityShader(light);
                // This shader copy is a snapshot for LightsUnchanged. Comparing against the live
                // shader would find it equal to itself after an edit.
                taken.push_back({light, shader ? LiShaderCopy(shader) : nullptr});
                copied = copied && taken.back().shader;
                if (_LtEntity *copy = LcOwUtil::CopyEntity(light, nullptr))
                    status |= LiEntitySetEntity(studio, copy, nullptr, kAttach);
                else
                    copied = false;
            }
        }
    } else {
        _LtShader *eye = LiShaderCreate(kLightClass, "eye");
        // The shader entity takes the light shader.
        if (_LtEntity *entity = eye ? LiEntityCreateShader("eye", eye) : nullptr)
            status |= LiEntitySetEntity(studio, entity, nullptr, kAttach);
    }
    if (scene) {
        status |= LiEntitySetEntity(scene, studio, nullptr, kAttach);
    } else {
        // With no scene to attach it to, the studio would have no owner, so it is destroyed here.
        LiEntityDestroy(studio);
        studio = nullptr;
    }
    // Only a studio made whole from every light is kept.
    if (studio && !(status & 2) && copied) {
        m_studio = studio;
        m_studio_scene = scene;
        m_studio_lights = std::move(taken);
    } else {
        for (StudioLight &light : taken)
            if (light.shader)
                LiShaderDestroy(light.shader);
    }
    return status;
}

// The single bar does not stop early, so all three parts are applied even when one fails, and the
// failure bits are combined.
LtStatus ZurenderSession::SetEffectsFromState()
{
    return SetRenderStyleFromState() | SetForegroundFromState() | SetBackgroundFromState();
}

_LtEntity *ZurenderSession::GetRenderStyle() const
{
    auto *element = StateElement<LcOwRenderStyleElement>(m_state);
    if (_LtEntity *style = element ? element->Get() : nullptr)
        return style;
    return m_default_render_style;
}

LtStatus ZurenderSession::SetRenderStyleFromState()
{
    return SetRenderMode(GetRenderStyle());
}

// Gives the current view its own render style, built from a copy of the shader, so the style in
// the state stays independent of the view. A null style changes nothing and counts as success.
LtStatus ZurenderSession::SetRenderMode(_LtEntity *style)
{
    if (!style)
        return 0;
    _LtShader *shader = EntityShader(style);
    _LtShader *copy = shader ? LiShaderCopy(shader) : nullptr;
    if (!copy)
        return 2;
    _LtEntity *entity = LiEntityCreateRenderStyle("ZurenderSession::SetRenderMode", copy);
    LiShaderDestroy(copy);
    _LtEntity *view = EntityVariable(m_session, kCurrentViewVariable);
    // The style brings its post-process list: the view's style keeps copies
    // of the list's shaders.
    LtData list{};
    // The list is copied only when it was read with status 0 and is not null; a style without one
    // is accepted. If the new entity refuses the list, the entity is destroyed and the view keeps
    // its former style.
    if (entity && LiEntityGetVariable(style, kRenderStylePostprocessVariable, &list) == 0 && list.value.ptr &&
        (LiEntitySetVariable(entity, kRenderStylePostprocessVariable, &list) & 2)) {
        LiEntityDestroy(entity);
        return 2;
    }
    // Until a view takes it, the new entity belongs to this method, so it is destroyed here if
    // there is no current view.
    if (!entity || !view) {
        if (entity)
            LiEntityDestroy(entity);
        return 2;
    }
    const LtData value = RlDataPointer(entity);
    LtData typed = value;
    typed.type = LtTypeGenericPtr;
    return LiEntitySetVariable(view, kViewRenderStyleVariable, &typed);
}

LtStatus ZurenderSession::SetForegroundFromState()
{
    auto *element = StateElement<LcOwForegroundElement>(m_state);
    return SetForeground(element ? element->Get() : nullptr);
}

LtStatus ZurenderSession::SetBackgroundFromState()
{
    auto *element = StateElement<LcOwVistrelElement>(m_state);
    return SetBackground(element ? element->GetBackgroundShader() : nullptr);
}

LtStatus ZurenderSession::SetForeground(_LtEntity *foreground)
{
    return PutShaderIntoScene(foreground, kForegroundClass);
}

LtStatus ZurenderSession::SetBackground(_LtEntity *background)
{
    return PutShaderIntoScene(background, kBackgroundClass);
}

// Puts a copy of the entity's shader into the scene. For a null entity, or one without a shader,
// it uses the class's "none" shader instead, so that an earlier background or foreground is
// replaced and does not linger.
LtStatus ZurenderSession::PutShaderIntoScene(_LtEntity *entity, LtNat32 shaderClass)
{
    _LtShader *source = EntityShader(entity);
    _LtShader *shader = source ? LiShaderCopy(source) : LiShaderCreate(shaderClass, "none");
    if (!shader)
        return 2;
    // A background or foreground entity keeps a copy of the shader it is
    // given: the one made here goes back, whether the entity was made or not.
    _LtEntity *wrapped = LiEntityCreateShader(nullptr, shader);
    LiShaderDestroy(shader);
    if (!wrapped)
        return 2;
    _LtEntity *scene = GetScene();
    // The wrapping entity has no owner until the scene takes it, so it is destroyed when there is
    // no scene.
    if (!scene) {
        LiEntityDestroy(wrapped);
        return 2;
    }
    return LiEntitySetEntity(scene, wrapped, nullptr, kAttach);
}

// Two conditions have to hold: the element asks for auto exposure, and the style in use has the
// mode kAutoExposureStyleMode. If the element, the style or its mode cannot be had, the answer is
// 0.
int ZurenderSession::IsAutoExposure() const
{
    const LcOwRenderStyleElement *element = StateElement<LcOwRenderStyleElement>(m_state);
    if (!element || !element->GetAutoExposure())
        return 0;
    LtData d{};
    _LtEntity *style = GetRenderStyle();
    if (!style || (LiEntityGetVariable(style, kRenderStyleModeVariable, &d) & 2))
        return 0;
    return d.value.n32 == kAutoExposureStyleMode;
}

LtStatus ZurenderSession::SetAutoExposureFromState()
{
    // Switching off resets the exposure mode and takes the setup away from the kit. The object
    // itself stays in m_auto_setup until the next switch-on or Destroy.
    if (!IsAutoExposure()) {
        const LtData mode = Enumeration(0);
        const LtStatus status = LiEntitySetVariable(m_session, kExposureModeVariable, &mode);
        return status | LiShaderAutoSetupSet(nullptr);
    }
    // The setup is made anew on each call because it is given the shader of the style in use,
    // which may have changed. The old one is taken away from the kit before it is destroyed.
    if (m_auto_setup) {
        LiShaderAutoSetupSet(nullptr);
        LiShaderAutoSetupDestroy(m_auto_setup);
    }
    m_auto_setup = LiShaderAutoSetupCreate();
    if (!m_auto_setup)
        return 2;
    const LtData mode = Enumeration(2);
    LtStatus status = LiEntitySetVariable(m_session, kExposureModeVariable, &mode);
    LtData shader{};
    shader.type = LtTypeShader;
    shader.value.ptr = EntityShader(GetRenderStyle());
    // The shader argument is set before the setup is installed, so the kit does not get a setup
    // that lacks it.
    status |= LiShaderAutoSetupSetArg(m_auto_setup, kAutoSetupShaderArgument, &shader);
    return status | LiShaderAutoSetupSet(m_auto_setup);
}
