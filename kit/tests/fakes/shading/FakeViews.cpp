/*
 * Implements the view calls over plain heap records, with the current view, the live count and the
 * refused shaders in function-local statics. Creating and copying raise the live count, destroying
 * lowers it. The calls that set a view's fields also raise its change count, which parameter 22
 * exposes by address. A view owns its interface shader, so copying a view duplicates the shader,
 * and replacing the shader or destroying the view destroys it.
 */
#include "FakeViews.h"

#include <algorithm>

#include "lishaddb.h"

int &FakeViewsLive()
{
    static int live = 0;
    return live;
}

namespace
{

LtView &CurrentView()
{
    static LtView view = nullptr;
    return view;
}

} // namespace

std::vector<LtShader> &FakeViewsRefusing()
{
    static std::vector<LtShader> refusing;
    return refusing;
}

LtView LiViewCreate()
{
    ++FakeViewsLive();
    return new _LtView;
}

LtView LiViewCopy(LtView view)
{
    // Null stands for the current view; when there is none either, nothing is made and the live
    // count stays as it was.
    if (!view && !(view = CurrentView()))
        return nullptr;
    LtShader shader = view->interfaceShader ? LiShaderCopy(view->interfaceShader) : nullptr;
    // The shader is copied before the view is allocated, so a failed copy can return with nothing
    // to undo.
    if (view->interfaceShader && !shader)
        return nullptr;
    // The member-wise copy takes every field, counters included, and also the source's shader
    // pointer. The next line replaces that pointer; otherwise both views would destroy the same
    // shader.
    auto *copy = new _LtView(*view);
    copy->interfaceShader = shader;
    ++FakeViewsLive();
    return copy;
}

LtStatus LiViewDestroy(LtView view)
{
    if (!view)
        return 0;
    // Forgetting the current view here keeps LiViewGet from handing out a deleted pointer.
    if (CurrentView() == view)
        CurrentView() = nullptr;
    if (view->interfaceShader)
        LiShaderDestroy(view->interfaceShader);
    --FakeViewsLive();
    delete view;
    return 0;
}

LtView LiViewGet(void)
{
    return CurrentView();
}

LtStatus LiViewSet(LtView view)
{
    // Only the pointer is kept. The view set before is not destroyed, and null leaves no current
    // view.
    CurrentView() = view;
    return 0;
}

LtStatus LiViewAutoClipping(LtView view)
{
    if (!view)
        return 0x20000012;
    ++view->autoClippings;
    return 0;
}

LtStatus LiViewGetParameter(LtView view, LtNat32 parameter, LtData *value)
{
    if (!view && !(view = CurrentView()))
        return 0x20000012;
    if (!value)
        return 0x20000012;
    *value = {};
    // The answer is an address inside the view: it shows later changes and holds only while the
    // view lives. Parameter 18 gives the first of the three doubles of up.
    value->type = LtTypeGenericPtr;
    if (parameter == 11)
        value->value.ptr = &view->mode;
    else if (parameter == 18)
        value->value.ptr = view->up;
    else if (parameter == 22)
        value->value.ptr = &view->changes;
    else
        return 2;
    return 0;
}

LtShader LiViewGetInterface(LtView view)
{
    if (!view && !(view = CurrentView()))
        return nullptr;
    return view->interfaceShader;
}

LtStatus LiViewSetInterface(LtView view, LtShader shader)
{
    if (!view && !(view = CurrentView()))
        return 2;
    if (!shader)
        return 2;
    // Refusal is decided before anything changes, so the view keeps its old shader and does not
    // take over the refused one.
    for (LtShader refused : FakeViewsRefusing())
        if (refused == shader)
            return 0x20000012;
    // Setting the shader the view already holds must not destroy it, since it stays in use; the
    // change count rises all the same.
    if (view->interfaceShader && view->interfaceShader != shader)
        LiShaderDestroy(view->interfaceShader);
    view->interfaceShader = shader;
    ++view->changes;
    return 0;
}

LtStatus LiViewEvaluate(LtView view)
{
    if (!view)
        return 0x20000012;
    ++view->evaluated;
    return 0;
}

LtStatus LiViewGetType(LtView view, LtNat32 *type, void **cell)
{
    if (!view || !type || !cell)
        return 0x20000012;
    *type = view->type;
    *cell = nullptr;
    return 0;
}

LtStatus LiViewGetGeneral(LtView v, double *from, double *to, double *up, LtNat32 *projection,
                          double *screenSize, double *vpn, double *vpr)
{
    if (!v)
        return 0x20000012;
    for (int i = 0; i < 3; ++i)
        from[i] = v->from[i], to[i] = v->to[i], up[i] = v->up[i], vpn[i] = v->vpn[i], vpr[i] = v->vpr[i];
    *projection = v->projection;
    *screenSize = v->screenSize;
    return 0;
}

LtStatus LiViewSetGeneral(LtView v, const double *from, const double *to, const double *up,
                          LtNat32 projection, double screenSize, const double *vpn, const double *vpr)
{
    if (!v)
        return 0x20000012;
    for (int i = 0; i < 3; ++i)
        v->from[i] = from[i], v->to[i] = to[i], v->up[i] = up[i], v->vpn[i] = vpn[i], v->vpr[i] = vpr[i];
    v->projection = projection;
    v->screenSize = screenSize;
    ++v->changes;
    return 0;
}

LtStatus LiViewGetPinhole(LtView v, double *eye, double *at, double *up, LtNat32 *projection, double *fov)
{
    if (!v)
        return 0x20000012;
    for (int i = 0; i < 3; ++i)
        eye[i] = v->from[i], at[i] = v->to[i], up[i] = v->up[i];
    *projection = v->projection;
    *fov = v->fieldOfView;
    return 0;
}

LtStatus LiViewSetPinhole(LtView v, const double *eye, const double *at, const double *up, LtNat32 projection,
                          double fov)
{
    if (!v)
        return 0x20000012;
    // The pinhole form shares from, to, up and projection with the general form, so the later call
    // wins for those; screenSize, vpn and vpr stay as they were.
    for (int i = 0; i < 3; ++i)
        v->from[i] = eye[i], v->to[i] = at[i], v->up[i] = up[i];
    v->projection = projection;
    v->fieldOfView = fov;
    // pinholeSets counts this form alone, while changes counts it together with the other setters.
    ++v->pinholeSets;
    ++v->changes;
    return 0;
}

LtStatus LiViewGetMatrices(LtView v, double *matrix, double *)
{
    if (!v)
        return 0x20000012;
    std::copy(v->matrix, v->matrix + 16, matrix);
    return 0;
}

LtStatus LiViewSetMatrices(LtView v, const double *matrix, const double *)
{
    if (!v)
        return 0x20000012;
    std::copy(matrix, matrix + 16, v->matrix);
    ++v->matrixSets;
    ++v->changes;
    return 0;
}

LtStatus LiViewGetResolution(LtView v, LtNat32 *width, LtNat32 *height, double *aspect)
{
    // None asks the current view, as the view module does.
    if (!v)
        v = LiViewGet();
    if (!v)
        return 0x20000012;
    *width = v->width, *height = v->height, *aspect = v->aspect;
    return 0;
}

LtStatus LiViewSetResolution(LtView v, LtNat32 width, LtNat32 height, double aspect)
{
    // Null is refused here, unlike in LiViewGetResolution, so the current view is not resized by
    // accident.
    if (!v)
        return 0x20000012;
    v->width = width, v->height = height, v->aspect = aspect;
    ++v->changes;
    return 0;
}

LtStatus LiViewSetSubImage(LtView v, const LtNat32 *rectangle)
{
    if (!v)
        v = LiViewGet();
    if (!v || !rectangle)
        return 0x20000012;
    // The four bounds are copied, so the caller's array may go away. Four zeros bring back the
    // whole image.
    std::copy(rectangle, rectangle + 4, v->subImage);
    ++v->changes;
    return 0;
}

LtStatus LiViewGetSubImage(LtView v, LtNat32 *rectangle)
{
    if (!v)
        v = LiViewGet();
    if (!v || !rectangle)
        return 0x20000012;
    const LtNat32 *s = v->subImage;
    // The whole image is answered as inclusive bounds: 640 by 480 gives 0, 639, 0, 479. A width or
    // height of 0 gives a last index of 0, as the unsigned subtraction would otherwise wrap.
    if (s[0] == 0 && s[1] == 0 && s[2] == 0 && s[3] == 0) {
        const LtNat32 whole[4] = {0, v->width ? v->width - 1 : 0, 0, v->height ? v->height - 1 : 0};
        std::copy(whole, whole + 4, rectangle);
    } else {
        std::copy(s, s + 4, rectangle);
    }
    return 0;
}
