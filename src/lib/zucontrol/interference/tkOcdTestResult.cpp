/*
 * Reads and writes one interference result for scripts and hosts through the kernel object behind
 * the wrapper. Setters first take a scoped write lock and pass it to WriteKernel to reach the
 * result. The points, the box and the stored viewpoint are handed out as wrappers over members of
 * the result itself and kept in m_cache, while paths, the centre and the suitable viewpoint are
 * new objects on each call. A picture is made by a sequence of plug-in commands that name the
 * result by its position, so it must be listed in the review's element.
 */
#include "interference/tkOcdTestResult.h"

#include "convert/LcOcomFinite.h"
#include <ctime>

#include "convert/LcOcomValueConvert.h"
#include "driver/LcNvNavDriver.h"
#include "element/LcOpCollidorElement.h"
#include "interference/LcOcomCollidorModules.h"
#include "kernelex/LcOpKernelEx.h"
#include "path/LcOaPathLink.h"
#include "picture/tkPicture.h"
#include "scene/tkOaPath.h"
#include "state/LcOpState.h"
#include "values/tkLBox3f.h"
#include "values/tkLVec3f.h"
#include "view/tkCommentsColl.h"
#include "view/tkNvViewPoint.h"
#include "views/LcOpAnonView.h"

namespace
{

const unsigned short kEmpty[] = {0};

// A null BSTR is COM's other form of the empty string, so a setter given null stores empty text.
// On reading, it keeps SysAllocString from being handed null, for which it would return null.
const unsigned short *Text(const unsigned short *value)
{
    return value ? value : kEmpty;
}

// A given optional argument as a 32-bit integer; `fallback` when it was
// left out or does not convert.
std::int32_t OptionalInt(const VARIANT &v, std::int32_t fallback)
{
    if (v.vt == VT_ERROR && v.scode == DISP_E_PARAMNOTFOUND)
        return fallback;
    LcAuVariant converted;
    // Other types are converted, so the text "800" gives 800, while 3000000000 overflows and gives
    // the fallback. An empty VARIANT converts to 0 and therefore gives 0, not the fallback.
    if (VariantChangeType(&converted, &v, 0, VT_I4) != S_OK)
        return fallback;
    return converted.lVal;
}

// Ends the view the plug-in began for a picture, whatever happens between:
// a plug-in left mid-command would refuse the next picture.
class EndView
{
public:
    EndView(LcOpPlugin *plugin, LcOpState *state) : m_plugin(plugin), m_state(state) {}
    ~EndView()
    {
        // Still set only when End was not reached, which means an exception is passing through.
        // The command's answer is dropped because a destructor has no way to report it.
        if (m_plugin)
            LcOcomCollidorModules::Command(m_plugin, m_state, 4, 0);
    }
    // The normal end, whose failure the member reports.
    int End()
    {
        LcOpPlugin *plugin = m_plugin;
        // Cleared before the command is sent, so the destructor cannot send the end a second time,
        // even if the command throws.
        m_plugin = nullptr;
        return LcOcomCollidorModules::Command(plugin, m_state, 4, 0);
    }
    // A copy would hold the same plug-in and end the view twice.
    EndView(const EndView &) = delete;
    EndView &operator=(const EndView &) = delete;

private:
    LcOpPlugin *m_plugin;
    LcOpState *m_state;
};

} // namespace

tkOcdTestResult::~tkOcdTestResult()
{
    // Gives up only the cache's own references; a client still holding one of these wrappers keeps
    // it alive.
    for (IDispatch *&cached : m_cache)
        if (cached) {
            cached->Release();
            cached = nullptr;
        }
}

HRESULT tkOcdTestResult::get_status(std::int32_t *result)
{
    return Guard([&] {
        *result = ReadKernel()->m_status;
        return S_OK;
    });
}

HRESULT tkOcdTestResult::put_status(std::int32_t value)
{
    return Guard([&] {
        LcOcomScopedLockRef write(GetLockRef());
        // Stored as given, with no range check. The value matters beyond display: RemoveResolved
        // on the element drops the results whose status equals eRESOLVED.
        WriteKernel(write)->m_status = value;
        return S_OK;
    });
}

HRESULT tkOcdTestResult::get_name(BSTR *result)
{
    return Guard([&] {
        *result = SysAllocString(Text(ReadKernel()->m_name.GetString()));
        return S_OK;
    });
}

HRESULT tkOcdTestResult::put_name(BSTR value)
{
    return Guard([&] {
        LcOcomScopedLockRef write(GetLockRef());
        WriteKernel(write)->m_name.SetString(Text(value));
        return S_OK;
    });
}

HRESULT tkOcdTestResult::get_distance(double *result)
{
    return Guard([&] {
        *result = ReadKernel()->m_distance;
        return S_OK;
    });
}

HRESULT tkOcdTestResult::get_ApprovedBy(BSTR *result)
{
    return Guard([&] {
        *result = SysAllocString(Text(ReadKernel()->m_approved_by.GetString()));
        return S_OK;
    });
}

HRESULT tkOcdTestResult::put_ApprovedBy(BSTR value)
{
    return Guard([&] {
        LcOcomScopedLockRef write(GetLockRef());
        WriteKernel(write)->m_approved_by = Text(value);
        return S_OK;
    });
}

HRESULT tkOcdTestResult::GetPath(int which, IDispatch **result)
{
    return Guard([&] {
        const LcOcdTestResult *r = ReadKernel();
        *result = nullptr;
        // A new path every time, empty when the result has no such item.
        tkOaPath *w = tkOaPath::MakeOwned(GetLockRef().ReadOnlyLockRef());
        if (!w)
            return E_FAIL;
        // MakePath fills the path the new wrapper already owns, so the caller gets a path of its
        // own and not a view into the result.
        if (const LcOaPathLink *link = which == 0 ? r->m_path1 : r->m_path2)
            link->MakePath(w->GetKernel());
        *result = static_cast<ItkOaPath3 *>(w);
        return S_OK;
    });
}

HRESULT tkOcdTestResult::get_Path1(IDispatch **result)
{
    return GetPath(0, result);
}

HRESULT tkOcdTestResult::get_Path2(IDispatch **result)
{
    return GetPath(1, result);
}

// Returns the wrapper in `slot` if it is still usable and still looks at `value`; otherwise it
// makes a new one and replaces the slot. Repeated reads thus give a client the same object.
// `value` must be a member of the result, since the wrapper refers to it and does not copy it.
template <class W>
HRESULT tkOcdTestResult::Cached(Cache slot, typename W::KernelType *value, const LcOcomLockRef &lock,
                                IDispatch **result)
{
    IDispatch *&cached = m_cache[slot];
    if (cached) {
        const tkWrapperCore *core = tkWrapperCore::Of(cached);
        if (core && core->IsUsable() && core->GetKernelObject() == value) {
            cached->AddRef();
            *result = cached;
            return S_OK;
        }
    }
    W *w = nullptr;
    if (W::CreateInstance(&w) != S_OK)
        return E_FAIL;
    // Attached without ownership: the value is part of the result and is freed with it, so the
    // wrapper must never delete it.
    w->Attach(value, lock, false);
    // The old wrapper is released only once its successor exists, so a failed CreateInstance
    // leaves the slot as it was.
    if (cached)
        cached->Release();
    cached = static_cast<typename W::InterfaceType *>(w);
    // The reference from CreateInstance stays with the cache and this second one goes to the
    // caller. Without it the caller's Release would leave the slot dangling.
    cached->AddRef();
    *result = cached;
    return S_OK;
}

HRESULT tkOcdTestResult::get_Pt1(IDispatch **result)
{
    if (!result)
        return E_POINTER;
    *result = nullptr;
    LcOcdTestResult *r = GetKernel();
    if (!r || !IsUsable())
        return E_FAIL;
    // Passes the address of the member, so the wrapper shows the result's present point and not a
    // snapshot.
    return Cached<tkLPos3f>(ePT1, &r->m_pos1, GetLockRef(), result);
}

HRESULT tkOcdTestResult::get_Pt2(IDispatch **result)
{
    if (!result)
        return E_POINTER;
    *result = nullptr;
    LcOcdTestResult *r = GetKernel();
    if (!r || !IsUsable())
        return E_FAIL;
    return Cached<tkLPos3f>(ePT2, &r->m_pos2, GetLockRef(), result);
}

HRESULT tkOcdTestResult::get_Bound(IDispatch **result)
{
    if (!result)
        return E_POINTER;
    *result = nullptr;
    LcOcdTestResult *r = GetKernel();
    if (!r || !IsUsable())
        return E_FAIL;
    return Cached<tkLBox3f>(eBOUND, &r->m_box, GetLockRef(), result);
}

HRESULT tkOcdTestResult::GetTime(bool approved, VARIANT *result)
{
    return Guard([&] {
        const LcOcdTestResult *r = ReadKernel();
        const std::time_t time = static_cast<std::time_t>(approved ? r->m_approved_time : r->m_created_time);
        VariantInit(result);
        if (!TimeToVariantDate(&time, result))
            throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
        return S_OK;
    });
}

HRESULT tkOcdTestResult::PutTime(bool approved, const VARIANT &value)
{
    return Guard([&] {
        LcOcomScopedLockRef write(GetLockRef());
        LcOcdTestResult *r = WriteKernel(write);
        std::time_t time = 0;
        // Only a true VT_DATE is taken; a date given as text or as a number is refused, not
        // converted. The throw comes before the assignment, so a refused value leaves the stored
        // time alone.
        if (value.vt != VT_DATE || !VariantDateToTime(value, &time))
            throw LcOcomErr(LcOcomErr::eINVALID_ARGUMENT, 0);
        (approved ? r->m_approved_time : r->m_created_time) = static_cast<std::int64_t>(time);
        return S_OK;
    });
}

HRESULT tkOcdTestResult::get_CreatedTime(VARIANT *result)
{
    return GetTime(false, result);
}

HRESULT tkOcdTestResult::put_CreatedTime(VARIANT value)
{
    return PutTime(false, value);
}

HRESULT tkOcdTestResult::get_ApprovedTime(VARIANT *result)
{
    return GetTime(true, result);
}

HRESULT tkOcdTestResult::put_ApprovedTime(VARIANT value)
{
    return PutTime(true, value);
}

HRESULT tkOcdTestResult::get_ViewPoint(IDispatch **result)
{
    if (!result)
        return E_POINTER;
    *result = nullptr;
    LcOcdTestResult *r = GetKernel();
    // The viewpoint member is always there, so its camera part tells whether one was stored.
    // Without a camera the answer is E_FAIL, not an empty viewpoint.
    if (!r || !IsUsable() || !r->m_viewpoint.HasPart(LcNvViewPoint::eCAMERA))
        return E_FAIL;
    // Under this wrapper's own lock, not the state's read-only one: an undo
    // of the element frees the result with its viewpoint, and only the
    // element's lock learns of that (513 then instead of freed memory).
    return Cached<tkNvViewPoint>(eVIEWPOINT, &r->m_viewpoint, GetLockRef(), result);
}

HRESULT tkOcdTestResult::put_ViewPoint(IDispatch *value)
{
    return Guard([&] {
        LcOcomScopedLockRef write(GetLockRef());
        LcOcdTestResult *r = WriteKernel(write);
        const LcNvViewPoint *viewpoint = tkNvViewPoint::Unwrap(value, true);
        // The same camera condition as in get_ViewPoint, so whatever is stored here can be read
        // back.
        if (!viewpoint || !viewpoint->HasPart(LcNvViewPoint::eCAMERA))
            throw LcOcomErr(LcOcomErr::eINVALID_OBJECT, 0);
        LcOcomCheckFinite(*viewpoint);
        // Assigned into the existing member, whose address does not change, so a wrapper handed
        // out earlier by get_ViewPoint stays valid and shows the new viewpoint.
        r->m_viewpoint = *viewpoint;
        return S_OK;
    });
}

HRESULT tkOcdTestResult::Comments(IDispatch **result)
{
    if (!result)
        return E_POINTER;
    *result = nullptr;
    if (!GetKernel())
        return E_FAIL;
    return Guard([&]() -> HRESULT {
        LcOcdTestResult *r = ReadKernel();
        HRESULT fill = S_OK;
        LcAuPtr<IDispatch> comments = tkCommentsColl::Make(&r->m_comments, GetLockRef(), &fill);
        if (!comments)
            return E_OUTOFMEMORY;
        *result = comments.Detach();
        // Any negative fill code is reported as E_FAIL and any other as S_OK; the collection has
        // been handed over in both cases.
        return fill < 0 ? E_FAIL : S_OK;
    });
}

HRESULT tkOcdTestResult::GetCollidorCenter(IDispatch **result)
{
    return Guard([&] {
        const LcOcdTestResult *r = ReadKernel();
        *result = nullptr;
        auto *centre = new (std::nothrow) LcLPos3f(r->GetCollidorCenter());
        if (!centre)
            throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
        tkLPos3f *w = nullptr;
        if (tkLPos3f::CreateInstance(&w) != S_OK) {
            // The wrapper takes ownership only at Attach, so until then the point has to be
            // deleted here.
            delete centre;
            return E_FAIL;
        }
        w->Attach(centre, GetLockRef().PermanentLockRef(), true);
        *result = static_cast<ItkLPos3f *>(w);
        return S_OK;
    });
}

HRESULT tkOcdTestResult::GetSuitableViewPoint(IDispatch **result)
{
    return Guard([&] {
        const LcOcdTestResult *r = ReadKernel();
        *result = nullptr;
        LcOpState *state = GetLockRef().GetState();
        const LcNvViewPoint *current = state ? state->GetCurrentView() : nullptr;
        if (!current)
            throw LcOcomErr(LcOcomErr::eELEMENT_NOT_PRESENT, 0);
        LcNvNavDriver nav;
        nav.SetViewPoint(*current);
        // The move happens on the local driver, which starts from the current view. The current
        // view is only read, so asking for a suitable viewpoint does not move what the user sees.
        r->ViewResult(&nav);
        auto *viewpoint = new (std::nothrow) LcNvViewPoint(nav.GetViewPoint());
        tkNvViewPoint *w = nullptr;
        // One branch serves both failures: no wrapper is created when the allocation failed, and
        // deleting a null pointer does nothing.
        if (!viewpoint || tkNvViewPoint::CreateInstance(&w) != S_OK) {
            delete viewpoint;
            return E_FAIL;
        }
        w->Attach(viewpoint, GetLockRef().PermanentLockRef(), true);
        *result = static_cast<ItkNvViewPoint2 *>(w);
        return S_OK;
    });
}

HRESULT tkOcdTestResult::CreatePicture(IDispatch *anonview, VARIANT ovNumPasses, VARIANT ovWidth,
                                       VARIANT ovHeight, VARIANT, VARIANT *picturedisp)
{
    return Guard([&] {
        VariantInit(picturedisp);
        // Only the in-process form, which draws a view of its own.
        if (anonview)
            throw LcOcomErr(LcOcomErr::eINVALID_ARGUMENT, 0);
        const LcOcdTestResult *r = ReadKernel();
        LcOpPlugin *plugin = LcOcomCollidorModules::Plugin();
        if (!plugin)
            throw LcOcomErr(LcOcomErr::eELEMENT_NOT_PRESENT, 0);
        const int passes = OptionalInt(ovNumPasses, 1);
        const int width = OptionalInt(ovWidth, 0);
        const int height = OptionalInt(ovHeight, 0);
        // Declared before `end` and so destroyed after it: when an exception leaves this block,
        // the end command is sent while the view still exists.
        LcOpAnonView view;
        LcOpState *state = GetLockRef().GetState();
        LcOpCollidorElement *element = LcOcomCollidorModules::Element(state);
        if (!element)
            throw LcOcomErr(LcOcomErr::eELEMENT_NOT_PRESENT, 0);
        // The plug-in commands take positions, not pointers, so the result is searched for by
        // address. The third result of the second test gives test 1 and at 2. A result of a test
        // the element does not list is not found and ends in eINVALID_INDEX.
        long test = -1, at = -1;
        const auto &tests = element->GetTests();
        for (int j = 0; j < tests.Size() && test < 0; ++j)
            for (int i = 0; tests[j] && i < tests[j]->m_results.Size(); ++i)
                if (tests[j]->m_results[i] == r) {
                    test = j;
                    at = i;
                    break;
                }
        if (test < 0)
            throw LcOcomErr(LcOcomErr::eINVALID_INDEX, 0);
        // Checked before the view is begun, so a failure here leaves nothing to end.
        auto *kernel = dynamic_cast<LcOpKernelEx *>(state);
        if (!kernel)
            throw LcOcomErr(LcOcomErr::eELEMENT_NOT_PRESENT, 0);
        if (!LcOcomCollidorModules::Command(plugin, state, 2, test))
            throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
        // Created only after command 2 succeeded, since a view that never began must not be ended.
        EndView end(plugin, state);
        if (!LcOcomCollidorModules::Command(plugin, state, 3, at, &view))
            throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
        RenderViewPicture(kernel, passes, width, height, view, picturedisp);
        // A zero answer means failure. The picture is already drawn by then, so it is cleared
        // first and the caller never gets an error together with a picture to free.
        if (!end.End()) {
            VariantClear(picturedisp);
            throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
        }
        return S_OK;
    });
}
