// The state object's extension commands: the process's array base, and the
// current view's camera read and written as ten numbers (position, aspect
// ratio, rotation axis and angle, projection, height field).
#include <cmath>
#include <memory>

#include "convert/LcOcomValueConvert.h"
#include "standard/LcOpCurrentViewElement.h"
#include "state/tkOpState.h"
#include "variant/LcAuSafeArray.h"

namespace
{

// Index layout shared by the read and the set form: 0 to 2 position, 3 aspect ratio, 4 to 6
// rotation axis, 7 angle, 8 projection, 9 height field. Both sides of Xtension must change
// together if it does.
constexpr int kRecordSize = 10;

// The set form: a two-element array of VARIANTs, "Internal_SetVP" and an
// array of ten numbers. False for anything else.
bool ReadSetForm(const VARIANT &in, double record[kRecordSize])
{
    // The type must match exactly: an array passed by reference, or one whose elements are not
    // VARIANTs, is turned away here.
    if (in.vt != (VT_ARRAY | VT_VARIANT) || !in.parray || SafeArrayGetDim(in.parray) != 1)
        return false;
    // The lower bound is read and not assumed, so arrays running 0 to 1 and 1 to 2 are both taken;
    // upper must be lower + 1, which means exactly two elements.
    std::int32_t lower = 0, upper = 0;
    if (FAILED(SafeArrayGetLBound(in.parray, 1, &lower)) ||
        FAILED(SafeArrayGetUBound(in.parray, 1, &upper)) || upper != lower + 1)
        return false;
    LcAuVariant key, numbers;
    std::int32_t index = lower;
    if (FAILED(SafeArrayGetElement(in.parray, &index, &key)))
        return false;
    index = lower + 1;
    if (FAILED(SafeArrayGetElement(in.parray, &index, &numbers)))
        return false;
    LcAuVariant text;
    if (FAILED(VariantChangeType(&text, &key, 0, VT_BSTR)) ||
        LcAuNarrowBstr(text.bstrVal) != "Internal_SetVP")
        return false;
    // With VT_BYREF set the union holds a pointer to the array pointer, so reading parray directly
    // would be wrong; such a value is refused.
    if (!(numbers.vt & VT_ARRAY) || (numbers.vt & VT_BYREF) || !numbers.parray)
        return false;
    double *values = nullptr;
    int count = 0;
    if (!SafeArrayToDoubles(numbers.vt, numbers.parray, &values, &count))
        return false;
    // Takes ownership before the count is checked, so the early return for a wrong count still
    // frees the buffer.
    std::unique_ptr<double[]> owned(values);
    if (count != kRecordSize)
        return false;
    for (int i = 0; i < kRecordSize; ++i)
        record[i] = values[i];
    return true;
}

} // namespace

// The type of vIn picks the form: whatever converts to text is a command by name, and the rest is
// tried as the set form. Guard is used directly because the array-base commands need no live
// state; the state is asked for only once the camera is wanted.
HRESULT tkOpState::Xtension(VARIANT vIn, VARIANT *result)
{
    return Guard([&]() -> HRESULT {
        VariantInit(result);
        LcAuVariant key;
        // An array does not convert to a string, so the set form falls through to the code below.
        // A plain number does convert, and is then refused as an unknown command.
        if (SUCCEEDED(VariantChangeType(&key, &vIn, 0, VT_BSTR))) {
            if (ApplyArrayBaseCommand(reinterpret_cast<const unsigned short *>(key.bstrVal)))
                return S_OK;
            if (LcAuNarrowBstr(key.bstrVal) != "Internal_GetVP")
                throw LcOcomErr(LcOcomErr::eINVALID_ARGUMENT, 0);
            LcOpState *state = LiveState();
            if (!state)
                throw LcOcomErr(LcOcomErr::eOBJECT_INVALIDATED, 0);
            // A negative index means there is no such element class to ask for, so it is treated
            // like a missing element and never passed to GetElement.
            const int index = LcOpCurrentViewElement::GetClassIndex();
            const auto *element =
                index < 0 ? nullptr : static_cast<const LcOpCurrentViewElement *>(state->GetElement(index));
            if (!element)
                throw LcOcomErr(LcOcomErr::eELEMENT_NOT_PRESENT, 0);
            const LcNvCamera &camera = element->GetViewPoint().GetCamera();
            LcLUnitVec3f axis;
            // GetValue fills axis as well as returning the angle, so it has to run before the
            // record below reads axis.
            const double angle = camera.GetRotation().GetValue(&axis);
            const double record[kRecordSize] = {camera.GetPosition()[0],
                                                camera.GetPosition()[1],
                                                camera.GetPosition()[2],
                                                camera.GetAspectRatio(),
                                                axis[0],
                                                axis[1],
                                                axis[2],
                                                angle,
                                                static_cast<double>(camera.GetProjection()),
                                                camera.GetHeightField()};
            if (!DoublesToSafeArray(record, kRecordSize, result))
                throw LcOcomErr(LcOcomErr::eINVALID_ARGUMENT, 0);
            return S_OK;
        }
        double record[kRecordSize];
        if (!ReadSetForm(vIn, record))
            throw LcOcomErr(LcOcomErr::eINVALID_ARGUMENT, 0);
        // Numbers that would put the camera nowhere and a projection the
        // camera does not have are refused.
        for (double v : record)
            if (!std::isfinite(v))
                throw LcOcomErr(LcOcomErr::eINVALID_ARGUMENT, 0);
        // Truncated and compared as a double before the cast to int further down, since casting a
        // double outside int's range is undefined. A fraction is dropped, so a value 0.9 above a
        // valid projection counts as that projection.
        const double projection = std::trunc(record[8]);
        if (projection != static_cast<int>(LcNvCamera::ePERSPECTIVE) &&
            projection != static_cast<int>(LcNvCamera::eORTHOGRAPHIC))
            throw LcOcomErr(LcOcomErr::eINVALID_ARGUMENT, 0);
        LcNvCamera camera;
        camera.SetPosition(LcLPos3f(record[0], record[1], record[2]));
        // An axis without a direction (what an unturned camera reads as)
        // stands for no turn.
        if (record[4] == 0.0 && record[5] == 0.0 && record[6] == 0.0)
            camera.SetRotation(LcLRotation3f(0.0, 0.0, 0.0, 1.0));
        else
            camera.SetRotation(LcLRotation3f(LcLUnitVec3f(record[4], record[5], record[6]), record[7]));
        camera.SetProjection(static_cast<LcNvCamera::Projection>(static_cast<int>(projection)));
        camera.SetHeightField(record[9]);
        // The camera is complete and all input checked by now, so a refused record never opens the
        // element for writing.
        WriteElement<LcOpCurrentViewElement>([&](LcOpCurrentViewElement &e) {
            LcNvViewPoint *view = e.Edit()->EditViewPoint();
            view->SetCamera(camera);
            // The new camera may break what the view's paradigm relies on: its rotation need not
            // keep world up, and its projection may not be perspective. The paradigm is then
            // removed; a perspective-only one stays when the new camera is perspective too.
            if (view->IsParadigmWorldUpBased() ||
                (view->IsParadigmPerspectiveOnly() && camera.GetProjection() != LcNvCamera::ePERSPECTIVE))
                view->RemovePart(LcNvViewPoint::ePARADIGM);
        });
        return S_OK;
    });
}
