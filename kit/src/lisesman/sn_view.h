// Session views: the view entity class (class 11, "view") whose private
// record ties a session to an output driver and device, a kit view, the
// entities that choose what is rendered and the render-method slots; the
// choice of output driver, attaching to a session or following the current
// one, and the hand-over of render requests to the render queue. Internal
// to the kit.
#pragma once

#include "LcTagIntShader.h"
#include "liiomgr.h"
#include "lisesman.h"
#include "sn_mouse.h"
#include "sn_vars.h"

#include <map>

struct RlSessionRecord;
class LcWriter;

constexpr LtNat32 kRlSessionViewClass = 11;
// The caller-defined archive tag "SessionViewEntity".
constexpr LtNat32 kRlSessionViewTag = 0x17001E;

// Record flags.
constexpr LtNat32 kRlViewModeSet = 0x1, kRlViewModeClear = 0x2, kRlViewMirror = 0x4;
constexpr LtNat32 kRlViewRegionValid = 0x20, kRlViewDeviceMade = 0x40, kRlViewDeviceRelease = 0x400;
constexpr LtNat32 kRlViewNoDevice = 0x2000, kRlViewMade = 0xF0000;
constexpr LtNat32 kRlViewFollows = 0x2000000, kRlViewImageDriver = 0x4000000;
constexpr LtNat32 kRlViewDriverKindB = 0x8000000, kRlViewDriverKindC = 0x10000000;
constexpr LtNat32 kRlViewStoredRecordFlags = 0x1E000000;

// What a render-method slot holds: a method id (0 for an entity or
// nothing), the interface shader (owned when made for the id, the
// entity's own otherwise), a render-style entity (0x170063 reads as the id
// then) and the QuickTime VR pass set on top. The operations on slots are
// in sn_rmeth.
struct RlRenderMethodSlot
{
    LtNat32 id;
    LtShader shader;
    LtEntity entity;
    LtNat32 vrPass;
};

// The radiosity component's per-view state (its progress record and
// display object); opaque here, none until that component sets it up.
struct RlRadiosityViewState;

struct RlPrimitiveTable;

struct RlSessionViewRecord
{
    RlSessionRecord *session = nullptr;
    LtEntity entity = nullptr;
    void *driver = nullptr;
    void *imageDriver = nullptr;
    LtImage image = nullptr;
    void *device = nullptr;
    LtNat32 spare = 0;
    // A kit view, or a number up to 24 standing for a predefined view
    // (never copied or destroyed as a view).
    void *view = nullptr;
    // The view's own primitive list and its id (1 to 252: owned).
    void *primitives = nullptr;
    LtNat32 primitivesId = 0;
    // Render state: released when the session changes.
    void *renderPrimitives = nullptr;
    LtNat32 renderPrimitivesId = 0;
    void *secondRenderPrimitives = nullptr;
    double highlight[3] = {1, 0, 0};
    // The view's entities by class: scene (8), render styles (17),
    // radiosity control (20), view configuration (23). Owned.
    std::map<LtNat32, LtEntity> table;
    void *currentPrimitiveSlot = nullptr;
    void *buildList = nullptr;
    LtNat32 *words = nullptr;
    LtNat32 wordCounts[2] = {};
    _LtEntityMask *classMask = nullptr;
    void *lightList = nullptr;
    void *lightGroupList = nullptr;
    RlRenderMethodSlot selected{}, main{};
    LtNat32 renderWords[4] = {};
    LtShader shaders[2] = {};
    double fill[3] = {0, 120.0 / 255.0, 160.0 / 255.0};
    double bounds[6] = {};
    int32_t width = 0, height = 0;
    int32_t xOffset = 0, yOffset = 0;
    int32_t deviceWidth = 0, deviceHeight = 0;
    int32_t region[4] = {};
    LtNat32 defaultUpdate = 0x40005;
    RlRenderMethodSlot standard{}, active{}, automatic{};
    RlSessionViewMouse mouse{};
    LtNat32 viewFlags = 0;
    LtNat32 recordFlags = 0;
    // The render view record (variable 0xB08028): the QuickTime VR movie
    // file (a C stream) the view's movie pass writes; not owned.
    void *renderView = nullptr;
    void *display[2] = {};
    // The radiosity flags (variable 0xB0C032) and the radiosity
    // component's view state.
    LtNat32 radiosityFlags = 0;
    RlRadiosityViewState *radiosity = nullptr;
    LtNat32 lfrtFlags = 0;
    LtFunc callback = nullptr;
    LtNat32 queueWord = 0;
    // Overrides the render code puts in place; the displaced entities
    // wait here.
    LtEntity displacedScene = nullptr, displacedConfiguration = nullptr;
    RlRenderMethodSlot *temporaryMethod = nullptr;
    void *temporaryPrimitive = nullptr;
    LtNat32 overrideFlags = 0;
    void *archiveElement = nullptr;
    // The primitive lists' part (sn_sview): the overlay list and its kind
    // (as the main list's), and the list state bits (0x200: keep the view
    // fitted to its primitives).
    void *overlayPrimitives = nullptr;
    LtNat32 overlayPrimitivesId = 0;
    LtNat32 listState = 0;
    // The table of the lists the view renders, made on first use and
    // released with the view's special content (sn_sview).
    RlPrimitiveTable *primitiveTable = nullptr;
    // The update's and render paths' own state (sn_svupd), made on the
    // first update and released with the record.
    struct RlSessionViewRenderState *renderState = nullptr;
    // The entity whose frame statistics an OpenGL render reports to the
    // GL utilities (with view option 0x800000), and its kind: kind 1
    // takes no statistics. Not owned.
    LtEntity statistics = nullptr;
    LtNat32 statisticsKind = 0;
    // Selections. A view with the own-selection flag, or without a
    // session, selects into a list of its own (references it owns, with
    // the geometry change stamp of its last change); any other into its
    // session's. The selection in use is the list the last select merged
    // into (kRlViewSelection*).
    bool ownSelection = false;
    void *ownSelectionList = nullptr;
    LtNat32 ownSelectionStamp = 0;
    LtNat32 selectionInUse = 0;
};

// Which list a view's current selection is.
constexpr LtNat32 kRlViewSelectionNone = 0, kRlViewSelectionSession = 1, kRlViewSelectionOwn = 2;
// The view's current selection (its own list or its session's), none
// before a select or when that list is empty.
struct LtReference *RlSessionViewCurrentSelection(const RlSessionViewRecord *record);

// Sets the application's display callbacks (none clears them); 0x20000012
// before the session manager is initialised.
LI_EXPORT LtStatus RlSessionSetDisplayCallbacks(const RlDisplayCallbacks *callbacks);
// Releases display object 0 or 1 of a view through the display callbacks,
// clearing the callbacks' current object first when it is that one.
void RlSessionViewReleaseDisplay(RlSessionViewRecord *record, int which);

// Component steps of sn_view.
LtStatus RlSessionViewsInitialise();
LtStatus RlSessionViewsPurge();
LtStatus RlSessionViewsTerminate();

// The record of a view entity, none for anything else.
RlSessionViewRecord *RlSessionViewRecordOf(LtEntity entity);
// The bodies of LiEntityCreateSessionView and LiSessionViewSetSession; the
// session argument is a session entity, none or the value 1 (follow).
LtEntity RlSessionViewCreate(const char *name, LtEntity session, void *driver, void *device, void *view);
LtStatus RlSessionViewSetSession(LtEntity view, LtEntity session);
LtStatus RlSessionViewAttach(LtEntity view, RlSessionRecord *session);
LtStatus RlSessionViewsFollow(RlSessionRecord *session);
// A session record going away: no view points at it any more.
void RlSessionViewsForgetSession(RlSessionRecord *session);
LtStatus RlSessionViewSetDriver(RlSessionViewRecord *record, void *driver);
LtStatus RlSessionViewSetEntity(RlSessionViewRecord *record, LtNat32 n, LtEntity entity);
LtStatus RlSessionViewReleaseRenderData(RlSessionViewRecord *record, bool rebuild);
// Action 0xB08001 with request 0: a render of the view as its default
// update asks.
LtStatus RlSessionViewRequestRender(LtEntity view);
LtStatus RlSessionViewExecute(RlSessionViewRecord *record, LtNat32 request);

// For the storage of views: a new record with a driver and a device (1:
// none), its destruction, the class-mask rules of the view flags, the
// place a read view takes (a following view the current session, any
// other the session being read), and the archive element's registration.
RlSessionViewRecord *RlSessionViewRecordNew(void *driver, void *device);
void RlSessionViewRecordDestroy(RlSessionViewRecord *record, LtNat32 flags);
void RlSessionViewApplyClassMask(RlSessionViewRecord *record);
LtStatus RlSessionViewTakePlace(RlSessionViewRecord *record);
// The session manager's null driver ("lidrvnul") and image driver.
void *RlSessionViewNullDriver();
void *RlSessionViewImageDriver();
LtStatus RlSessionViewStorageInstall(struct _LtEntityClass *viewClass);
LtStatus RlSessionViewTagsRegister();

// The session being read by the tree reader (the object stream and the
// "SessionEntity" element push it), none outside.
RlSessionRecord *RlSessionBeingRead();
void RlSessionBeingReadForget(RlSessionRecord *record);

// Entity tables keyed by class number, stored in the entity-table forms
// (sn_etble): in the object stream as type word and entity per entry ended
// by the word 0; in the archive as an "EntityTable" element of
// "EntityTableEntry" children, handed up with the index. Mode none stores
// every entity, a session entity only those of its own tree; a stored
// path is resolved when the table is read, and dropped when it names
// nothing yet.
using RlEntityTable = std::map<LtNat32, LtEntity>;
LtStatus RlEntityTableStreamWrite(const RlEntityTable &table, LtEntity mode, void *stream);
LtStatus RlEntityTableStreamRead(RlEntityTable &table, bool stop, void *stream);
LtStatus RlEntityTableArchiveWrite(const RlEntityTable &table, LtEntity mode, LtNat32 index,
                                   LcWriter *writer);
constexpr LtNat32 kRlEntityTableTag = 0x170068;

// Services of the render code, the driver module, the views and the light
// lists, there when those are linked in.
struct _LtDriver;
struct _LtView;
LI_EXPORT LtStatus RlRenderQueuePush(RlSessionViewRecord *record, LtNat32 request) __attribute__((weak));
LI_EXPORT LtStatus RlRenderQueueDropView(RlSessionViewRecord *record) __attribute__((weak));
LI_EXPORT LtStatus RlRenderQueueAction(LtNat32 action, void *data) __attribute__((weak));
LI_EXPORT LtStatus RlRenderMethodInitialise(RlRenderMethodSlot *slot);
LI_EXPORT LtStatus RlRenderMethodSetId(RlRenderMethodSlot *slot, LtNat32 id);
LI_EXPORT LtStatus RlRenderMethodSetEntity(RlRenderMethodSlot *slot, LtEntity entity);
LI_EXPORT LtEntity RlRenderMethodGetStyleEntity(RlRenderMethodSlot *slot);
LI_EXPORT LtStatus RlRenderMethodClear(RlRenderMethodSlot *slot);
LI_EXPORT LtStatus RlRenderMethodCopy(RlRenderMethodSlot *to, RlRenderMethodSlot *from);
LI_EXPORT int RlRenderMethodDiffers(RlRenderMethodSlot *slot, RlRenderMethodSlot *other);
LI_EXPORT LtStatus RlRenderMethodGetAllCapabilities(RlRenderMethodSlot *slot, LtNat32 *capabilities);
LI_EXPORT LtStatus RlRenderMethodWrite(RlRenderMethodSlot *slot, void *stream);
LI_EXPORT LtStatus RlRenderMethodRead(RlRenderMethodSlot *slot, void *stream);
LI_EXPORT RlRenderMethodSlot *RlSessionViewResolveRenderMethod(RlSessionViewRecord *record, LtNat32 flag,
                                                               LtNat32 reserved);
LI_EXPORT RlRenderMethodSlot *RlSessionViewStoredImageMethod(RlSessionViewRecord *record);
LI_EXPORT LtStatus RlSessionViewUpdate(RlSessionViewRecord *record, LtNat32 request);
LI_EXPORT LtStatus RlSessionViewRedisplay(RlSessionViewRecord *record);
LI_EXPORT LtStatus RlSessionViewUpdateBounds(RlSessionViewRecord *record, LtEntity session, LtNat32 a,
                                             LtNat32 b) __attribute__((weak));
LI_EXPORT LtStatus RlSessionViewOverride(RlSessionViewRecord *record, LtNat32 flags, LtNat32 type,
                                         LtEntity entity);
// A view configuration (class 23) over a copy of the kit view (none
// allowed); the caller keeps the view it gave.
LI_EXPORT LtEntity RlViewEntityCreate(const char *name, void *view);
LI_EXPORT LtStatus LiDriverSet(_LtDriver *driver);
LI_EXPORT _LtView *LiViewCopy(_LtView *view);
LI_EXPORT _LtView *LiViewCreate(void);
LI_EXPORT LtStatus LiViewDestroy(_LtView *view);
LI_EXPORT LtStatus LiViewSetInterface(_LtView *view, LtShader shader);
struct LtShaderReference;
LI_EXPORT LtShaderReference *LiLightListGet(void) __attribute__((weak));
LI_EXPORT LtStatus LiLightListSet(LtShaderReference *list) __attribute__((weak));
// Releases what the update and the render paths keep for a view.
LI_EXPORT void RlSessionViewRenderStateRelease(RlSessionViewRecord *record);
