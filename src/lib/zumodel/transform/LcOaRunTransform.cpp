// The run transform base: choosing the kind, and the component that
// registers every kind.
#include "transform/LcOaRunTransform.h"

#include "error/LcUComponent.h"
#include "matrix/LcLMatrix3f.h"
#include "matrix/LcLMatrix4f.h"
#include "transform/LcLTransform3f.h"
#include "transform/LcOaRunDynamicTransform.h"
#include "transform/LcOaRunMatrix.h"
#include "transform/LcOaRunTransRot.h"
#include "transform/LcOaRunTransRotScale.h"
#include "transform/LcOaRunTranslation.h"

// Chooses the run transform class that fits a given transform, and registers those classes with
// the object system. CreateFromTransform simplifies a copy of its input and tests the resulting
// traits from the most general kind down to a plain translation. Initialise and Terminate do their
// work only when s_component reports that it is due, and they mirror each other: parents are
// registered before children and unregistered after them.
int LcOaRunTransform::m_class_type = 0;

namespace
{

LcUComponent s_component;

} // namespace

LcOaRunTransform::~LcOaRunTransform() = default;

int LcOaRunTransform::GetType() const
{
    return m_class_type;
}

unsigned LcOaRunTransform::InternalSizeOf() const
{
    return sizeof(LcOaRunTransform);
}

LcOaRunTransform *LcOaRunTransform::CreateFromTransform(const LcLTransform3f &transform)
{
    // Evaluate works on a copy because the caller's transform is const.
    LcLTransform3f evaluated(transform);
    evaluated.Evaluate(kEvaluateTolerance);
    unsigned traits = evaluated.GetTraits();
    // Traits can be combined, so the general matrix is tested first: a rotation or scale bit set
    // beside eLINEAR must not lead to a kind that would drop the rest of the matrix.
    if (traits & LcLTransform3f::eLINEAR) {
        LcLMatrix4f matrix;
        if (traits & LcLTransform3f::ePROJECTIVE)
            matrix = evaluated.GetMatrix();
        else
            matrix.SetValue(evaluated.AffineComplete());
        return new LcOaRunMatrix(matrix);
    }
    if (traits & LcLTransform3f::eUNIFORM_SCALE) {
        LcLVec3f scale, translation;
        LcLMatrix3f orientation, rotation;
        evaluated.Factor(&scale, &orientation, &rotation, &translation);
        // Under this trait the three scale factors are equal, so the first stands for all of them.
        return new LcOaRunTransRotScale(translation, rotation.ConvertRotation(), scale[0]);
    }
    if (traits == 0)
        return nullptr;
    if (traits & LcLTransform3f::eROTATION) {
        LcLVec3f translation(0.0, 0.0, 0.0);
        if (traits & LcLTransform3f::eTRANSLATION)
            translation = evaluated.GetTranslation();
        return new LcOaRunTransRot(translation, evaluated.GetLinear().ConvertRotation());
    }
    return new LcOaRunTranslation(evaluated.GetTranslation());
}

int LcOaRunTransform::Initialise()
{
    if (s_component.Initialise("LcOaRunTransform", "LcOaRunTransform.cpp")) {
        // The base class has to be registered first, since its class type is passed on as the
        // parent in the next call.
        LcOaRunBase::Initialise();
        // The base is abstract, so it has no Create function. Its type number must be set before
        // the calls below pass it as their parent.
        RegisterSubClass(&m_class_type, "LcOaRunTransform", LcOaRunBase::GetClassType(), nullptr);
        RegisterSubClass(&LcOaRunTranslation::m_class_type, "LcOaRunTranslation", m_class_type,
                         &LcOaRunTranslation::Create);
        RegisterSubClass(&LcOaRunTransRot::m_class_type, "LcOaRunTransRot", LcOaRunTranslation::m_class_type,
                         &LcOaRunTransRot::Create);
        RegisterSubClass(&LcOaRunTransRotScale::m_class_type, "LcOaRunTransRotScale",
                         LcOaRunTransRot::m_class_type, &LcOaRunTransRotScale::Create);
        RegisterSubClass(&LcOaRunMatrix::m_class_type, "LcOaRunMatrix", m_class_type, &LcOaRunMatrix::Create);
        RegisterSubClass(&LcOaRunDynamicTransform::m_class_type, "LcOaRunDynamicTransform", m_class_type,
                         &LcOaRunDynamicTransform::Create);
    }
    return 1;
}

int LcOaRunTransform::Terminate()
{
    if (s_component.Terminate()) {
        UnregisterSubClass(&LcOaRunDynamicTransform::m_class_type);
        UnregisterSubClass(&LcOaRunMatrix::m_class_type);
        UnregisterSubClass(&LcOaRunTransRotScale::m_class_type);
        UnregisterSubClass(&LcOaRunTransRot::m_class_type);
        UnregisterSubClass(&LcOaRunTranslation::m_class_type);
        UnregisterSubClass(&m_class_type);
        // Zero is the value these had before registration, so a later Initialise starts from the
        // same state.
        LcOaRunDynamicTransform::m_class_type = LcOaRunMatrix::m_class_type = 0;
        LcOaRunTransRotScale::m_class_type = LcOaRunTransRot::m_class_type = 0;
        LcOaRunTranslation::m_class_type = m_class_type = 0;
        LcOaRunBase::Terminate();
    }
    return 1;
}

int LcOaRunTransform::IsInitialised()
{
    return s_component.IsInitialised();
}
