// The state object's scene members: model size and bounds, the display
// settings kept in review elements (background, global ambient, headlight,
// culling, frame rate), the kernel's hyperlink, tooltip and measure tools,
// the current file name and the deletion of selected files.
#include <cmath>
#include <new>

#include "kernelex/LcOpKernelEx.h"
#include "light/tkLightsColl.h"
#include "partition/LcOaPartition.h"
#include "shadow/LcOpShadSceneLightsElement.h"
#include "standard/LcOpBackgroundElement.h"
#include "standard/LcOpCullingElement.h"
#include "standard/LcOpHeadlightElement.h"
#include "standard/LcOpSpeedElement.h"
#include "state/tkOpState.h"
#include "tool/LcOpHyperlinkTool.h"
#include "tool/LcOpMeasureTool.h"
#include "tool/LcOpTooltipTool.h"
#include "values/tkLBox3f.h"
#include "values/tkLVec3f.h"

namespace
{

// The value behind a vector argument; 505 for a foreign or null one.
const LcLVec3f &VectorArgument(IDispatch *value)
{
    const LcLVec3f *v = tkLVec3f::Unwrap(value, true);
    if (!v)
        throw LcOcomErr(LcOcomErr::eINVALID_OBJECT, 0);
    return *v;
}

// The measure tool's valid bits.
constexpr unsigned kMeasureFirst = 1;
// The values are separate bits tested with & against GetCalcValid. A result of 5 (1 + 4) means
// that the first point and the distance are valid, while the end point and the difference are not.
constexpr unsigned kMeasureEnd = 2;
constexpr unsigned kMeasureDistance = 4;
constexpr unsigned kMeasureDiff = 8;

} // namespace

HRESULT tkOpState::get_NumTriangles(std::int32_t *result)
{
    return Read([&] {
        *result = static_cast<std::int32_t>(GetPartition()->GetNumTris());
        return S_OK;
    });
}

HRESULT tkOpState::GetBoundingBox(IDispatch **result)
{
    return Read([&] {
        *result = nullptr;
        // The box is copied, so the script holds a snapshot that does not follow later changes to
        // the model. A null wrapper is reported as 500 here, where the measure getters answer
        // E_FAIL.
        ItkLBox3f *box = Standalone<tkLBox3f>(new (std::nothrow) LcLBox3f(GetPartition()->GetBoundingBox()));
        if (!box)
            throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
        *result = box;
        return S_OK;
    });
}

HRESULT tkOpState::put_GlobalAmbient(IDispatch *value)
{
    return Write([&] {
        // Resolved before any lock is taken, so a null or foreign object is refused without
        // touching the partition.
        const LcLVec3f &colour = VectorArgument(value);
        // The ambient colour is the partition's; changes to it are locked
        // and reported as changes of the scene lights.
        auto *partition = const_cast<LcOaPartition *>(GetPartition());
        const LcOpElementClass *lights = LcOpShadSceneLightsElement::GetClass();
        if (!lights)
            throw LcOcomErr(LcOcomErr::eLOCK_FAILED, 0);
        // This object and the lock below work by scope: both must exist before SetGlobalAmbient
        // runs, and they are destroyed in reverse order, the lock first, when the lambda ends.
        LcOcomOwnWrite own(GetState());
        LcOpAutoLock lock(lights, GetState(), 0);
        if (!lock.IsLocked())
            throw LcOcomErr(LcOcomErr::eLOCK_FAILED, 0);
        partition->SetGlobalAmbient(colour);
        return S_OK;
    });
}

// Returns a live vector object on `target`, reusing the cached one where it still fits. The cache
// keeps one reference and the caller gets another, so a new object starts with two and falls back
// to one when the script lets go. Null means that there is no element class or that creation
// failed.
IDispatch *tkOpState::CachedVector(tkLVec3f *&cache, LcLVec3f *target, const LcOpElementClass *elementClass)
{
    // An equal address is not enough, since memory can be used again for another object. The
    // cached object's lock must still be valid too; otherwise a new object is made.
    if (cache && cache->GetKernel() == target) {
        const LcOcomLock *lock = cache->GetLockRef().GetLock();
        if (lock && lock->IsValid()) {
            // This reference is the caller's; the cache keeps its own.
            cache->AddRef();
            return static_cast<ItkLVec3f *>(cache);
        }
    }
    tkLVec3f *made = nullptr;
    if (!elementClass || tkLVec3f::CreateInstance(&made) != S_OK)
        return nullptr;
    // Writes through the object take the element's kernel lock and change
    // the review data in place.
    made->Attach(target, LcOcomLockRef(elementClass, LiveState(), 0), false);
    // The old entry is released only once the new object is attached, so a failed creation leaves
    // the cache as it was. A script that still holds the old object has its own reference to it.
    if (cache)
        cache->Release();
    cache = made;
    // The reference from creation now belongs to the cache, so the caller needs this second one.
    made->AddRef();
    return static_cast<ItkLVec3f *>(made);
}

// Hands out an object on the partition's own colour rather than a copy. A null *result is the only
// sign of failure: a missing state, a missing partition and a caught exception all end there.
HRESULT tkOpState::get_GlobalAmbient(IDispatch **result)
{
    // No lock test and no error information: any failure is E_FAIL.
    try {
        *result = nullptr;
        LcOpState *state = LiveState();
        auto *partition = state ? const_cast<LcOaPartition *>(state->GetPartition()) : nullptr;
        if (partition)
            *result = CachedVector(m_ambient_cache, const_cast<LcLVec3f *>(&partition->GetGlobalAmbient()),
                                   LcOpShadSceneLightsElement::GetClass());
    } catch (...) {
    }
    // Runs after success as well as failure, so that no error information from an earlier call is
    // taken for this one's.
    LcAuSetErrorInfo(nullptr);
    return *result ? S_OK : E_FAIL;
}

HRESULT tkOpState::get_SceneLights(IDispatch **result)
{
    // Detach gives up the holder's reference without releasing it, so that reference passes to the
    // caller.
    return Read([&] {
        *result = nullptr;
        *result = tkLightsColl::SceneLights(GetState()).Detach();
        return S_OK;
    });
}

// Works like get_GlobalAmbient but with a cache of its own, and the colour belongs to a review
// element instead of the partition.
HRESULT tkOpState::get_BackgroundColor(IDispatch **result)
{
    try {
        *result = nullptr;
        LcOpState *state = LiveState();
        const int index = LcOpBackgroundElement::GetClassIndex();
        // The test keeps GetElement from being called on a null state or with a negative index;
        // either case leaves the element null and ends in E_FAIL.
        const auto *background = state && index >= 0
                                     ? static_cast<const LcOpBackgroundElement *>(state->GetElement(index))
                                     : nullptr;
        if (background)
            *result = CachedVector(m_background_cache, const_cast<LcLVec3f *>(&background->GetColor()),
                                   LcOpBackgroundElement::GetClass());
    } catch (...) {
    }
    LcAuSetErrorInfo(nullptr);
    return *result ? S_OK : E_FAIL;
}

HRESULT tkOpState::put_BackgroundColor(IDispatch *value)
{
    return Write([&] {
        // Taken by value, because the argument may be the live object from get_BackgroundColor,
        // which refers to the very colour being replaced.
        const LcLVec3f colour = VectorArgument(value);
        WriteElement<LcOpBackgroundElement>([&](LcOpBackgroundElement &e) { e.SetColor(colour); });
        return S_OK;
    });
}

HRESULT tkOpState::put_FrameRate(std::int32_t value)
{
    return Write([&] {
        // Both ends are allowed, and the lower limit also keeps the division below from meeting
        // zero.
        if (value < 1 || value > 20)
            throw LcOcomErr(LcOcomErr::eINVALID_ARGUMENT, 0);
        // The element stores seconds per frame, not a rate: 20 is kept as 0.05 and 1 as 1.0.
        WriteElement<LcOpSpeedElement>([&](LcOpSpeedElement &e) { e.SetTargetFrameTime(1.0 / value); });
        return S_OK;
    });
}

HRESULT tkOpState::get_FrameRate(std::int32_t *result)
{
    return Read([&] {
        // The 0.1 added below makes up for rounding, as the conversion to an integer cuts off the
        // fraction. A rate of 15 is stored as about 0.0667 and comes back as about 15.1, which
        // gives 15; without it, a result just under 15 would read as 14.
        const double frameTime = ReadElement<LcOpSpeedElement>()->GetTargetFrameTime();
        // The stored time of one frame back to frames per second; a time a
        // document brought in that gives no rate (zero, negative, not a
        // number) is refused rather than converted out of range.
        const double rate = 1.0 / frameTime + 0.1;
        // The comparisons are negated on purpose: a NaN fails every comparison and so is refused
        // as well. The upper limit is the largest 32-bit integer, so a frame time of 1e-10, a rate
        // of 1e10, is refused before the cast.
        if (!(frameTime > 0.0) || !(rate < 2147483647.0))
            throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
        *result = static_cast<std::int32_t>(rate);
        return S_OK;
    });
}

HRESULT tkOpState::get_HeadlightAmbient(double *result)
{
    return Read([&] {
        *result = ReadElement<LcOpHeadlightElement>()->GetAmbient();
        return S_OK;
    });
}

HRESULT tkOpState::put_HeadlightAmbient(double value)
{
    return Write([&] {
        WriteElement<LcOpHeadlightElement>([&](LcOpHeadlightElement &e) { e.SetAmbient(value); });
        return S_OK;
    });
}

HRESULT tkOpState::get_HeadlightIntensity(double *result)
{
    return Read([&] {
        *result = ReadElement<LcOpHeadlightElement>()->GetIntensity();
        return S_OK;
    });
}

HRESULT tkOpState::put_HeadlightIntensity(double value)
{
    return Write([&] {
        WriteElement<LcOpHeadlightElement>([&](LcOpHeadlightElement &e) { e.SetIntensity(value); });
        return S_OK;
    });
}

HRESULT tkOpState::get_AreaCullThreshold(double *result)
{
    return Read([&] {
        *result = ReadElement<LcOpCullingElement>()->GetAreaCullThreshold();
        return S_OK;
    });
}

// The area threshold and the near and far distances share the culling element; each setter changes
// just its own value inside the write callback.
HRESULT tkOpState::put_AreaCullThreshold(double value)
{
    return Write([&] {
        WriteElement<LcOpCullingElement>([&](LcOpCullingElement &e) { e.SetAreaCullThreshold(value); });
        return S_OK;
    });
}

HRESULT tkOpState::get_MaxNearDistance(double *result)
{
    return Read([&] {
        *result = ReadElement<LcOpCullingElement>()->GetMaxNearDistance();
        return S_OK;
    });
}

HRESULT tkOpState::put_MaxNearDistance(double value)
{
    return Write([&] {
        WriteElement<LcOpCullingElement>([&](LcOpCullingElement &e) { e.SetMaxNearDistance(value); });
        return S_OK;
    });
}

HRESULT tkOpState::get_MinFarDistance(double *result)
{
    return Read([&] {
        *result = ReadElement<LcOpCullingElement>()->GetMinFarDistance();
        return S_OK;
    });
}

HRESULT tkOpState::put_MinFarDistance(double value)
{
    return Write([&] {
        WriteElement<LcOpCullingElement>([&](LcOpCullingElement &e) { e.SetMinFarDistance(value); });
        return S_OK;
    });
}

// Matches put_TwoSided, which drops its value: a script that sets VARIANT_TRUE still reads back
// VARIANT_FALSE.
HRESULT tkOpState::get_TwoSided(VARIANT_BOOL *result)
{
    return Read([&] {
        *result = VARIANT_FALSE;
        return S_OK;
    });
}

HRESULT tkOpState::put_TwoSided(VARIANT_BOOL)
{
    // Lighting is always one-sided: the value is taken and ignored, so a
    // host that sets it goes on. The write prologue still applies.
    return Write([&] { return S_OK; });
}

HRESULT tkOpState::DeleteSelectedFiles()
{
    return Write([&] {
        // The script names no selection here, so null is passed on; a false answer from the kernel
        // becomes 500.
        if (!GetKernelEx()->DeleteSelection(nullptr))
            throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
        return S_OK;
    });
}

HRESULT tkOpState::put_URLsEnabled(VARIANT_BOOL value)
{
    return Write([&] {
        // Changes go through the Edit accessor, while get_URLsEnabled uses the const one. Either
        // may answer null, which is reported as 500.
        LcOpHyperlinkTool *tool = GetKernelEx()->EditHyperLinkTool();
        if (!tool)
            throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
        tool->SetHyperlinksEnabled(value == VARIANT_TRUE);
        return S_OK;
    });
}

HRESULT tkOpState::get_URLsEnabled(VARIANT_BOOL *result)
{
    return Read([&] {
        const LcOpHyperlinkTool *tool = GetKernelEx()->GetHyperLinkTool();
        if (!tool)
            throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
        *result = tool->GetHyperlinksEnabled() ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    });
}

// Smart tags are switched through the tooltip tool, so this member and its getter work on that
// tool's enabled flag.
HRESULT tkOpState::put_SmartTagsEnabled(VARIANT_BOOL value)
{
    return Write([&] {
        LcOpTooltipTool *tool = GetKernelEx()->EditTooltipTool();
        if (!tool)
            throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
        tool->SetTooltipsEnabled(value == VARIANT_TRUE);
        return S_OK;
    });
}

HRESULT tkOpState::get_SmartTagsEnabled(VARIANT_BOOL *result)
{
    return Read([&] {
        const LcOpTooltipTool *tool = GetKernelEx()->GetTooltipTool();
        if (!tool)
            throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
        *result = tool->GetTooltipsEnabled() ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    });
}

namespace
{

// The measure tool when its result `bit` is set; 511 otherwise, also when
// the kernel has no measure tool.
const LcOpMeasureTool *MeasuredWith(const LcOpKernelEx *kernel, unsigned bit)
{
    const LcOpMeasureTool *tool = kernel->GetMeasureTool();
    // Throwing here lets the getters call straight through the returned pointer without a null
    // test of their own.
    if (!tool || !(tool->GetCalcValid() & bit))
        throw LcOcomErr(LcOcomErr::eELEMENT_NOT_PRESENT, 0);
    return tool;
}

} // namespace

HRESULT tkOpState::GetMeasureFirstPos(IDispatch **result)
{
    return Read([&] {
        *result = nullptr;
        // The tool writes into this local, and a copy of it goes to the script, so a later
        // measurement does not change a position already handed out.
        LcLPos3f pos(0, 0, 0);
        MeasuredWith(GetKernelEx(), kMeasureFirst)->GetCalcFirstPos(pos);
        *result = Standalone<tkLPos3f>(new (std::nothrow) LcLPos3f(pos));
        return *result ? S_OK : E_FAIL;
    });
}

HRESULT tkOpState::GetMeasureEndPos(IDispatch **result)
{
    return Read([&] {
        *result = nullptr;
        LcLPos3f pos(0, 0, 0);
        MeasuredWith(GetKernelEx(), kMeasureEnd)->GetCalcEndPos(pos);
        *result = Standalone<tkLPos3f>(new (std::nothrow) LcLPos3f(pos));
        return *result ? S_OK : E_FAIL;
    });
}

HRESULT tkOpState::GetMeasureDiff(IDispatch **result)
{
    return Read([&] {
        *result = nullptr;
        LcLVec3f diff(0, 0, 0);
        // The difference has a valid bit of its own, so it is tested by that bit and not inferred
        // from the two end points.
        MeasuredWith(GetKernelEx(), kMeasureDiff)->GetCalcDiff(diff);
        *result = Standalone<tkLVec3f>(new (std::nothrow) LcLVec3f(diff));
        return *result ? S_OK : E_FAIL;
    });
}

HRESULT tkOpState::GetMeasureValue(double *result)
{
    return Read([&] {
        *result = 0.0;
        const LcOpMeasureTool *tool = GetKernelEx()->GetMeasureTool();
        // The tool is fetched directly instead of through MeasuredWith, because the value is read
        // before its valid bit is tested. A missing tool still answers 511, with *result at 0.
        if (!tool)
            throw LcOcomErr(LcOcomErr::eELEMENT_NOT_PRESENT, 0);
        LcOpMeasureTool::ValueType type;
        double distance = 0.0;
        tool->GetCalcValue(type, distance);
        *result = distance;
        // Tested after *result is set: without a valid distance the caller gets 511, yet *result
        // already holds what the tool reported.
        if (!(tool->GetCalcValid() & kMeasureDistance))
            throw LcOcomErr(LcOcomErr::eELEMENT_NOT_PRESENT, 0);
        return S_OK;
    });
}

HRESULT tkOpState::GetCurrentFilename(BSTR *result)
{
    // No lock test and no catch sequence; an unbound object or a state that
    // went away answers E_FAIL.
    if (!result)
        return E_POINTER;
    *result = nullptr;
    LcOpState *state = LiveState();
    if (!state)
        return E_FAIL;
    // A state that is not a kernel gives null here and is then treated like one without a file
    // name.
    const auto *kernel = dynamic_cast<const LcOpKernel *>(state);
    // Having no name is not a failure: the caller gets an empty BSTR and S_OK. A null after the
    // allocation therefore means that memory ran out.
    const unsigned short *name = kernel ? kernel->GetCurrentFilename() : nullptr;
    *result = name ? SysAllocString(reinterpret_cast<const char16_t *>(name)) : SysAllocString(u"");
    return *result ? S_OK : E_OUTOFMEMORY;
}
