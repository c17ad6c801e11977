/*
 * Holds the detaching shared by all lights and the members particular to each kind. Vector getters
 * hand out a slot's live wrapper on the value inside the light, while the matching setters copy a
 * given value in through PutValue; the spot light's two angles and rates are plain doubles. When a
 * light changes its lock, FollowLock moves the colours and then calls the kind's FollowOwnLock for
 * the remaining slots.
 */
#include "light/tkOaLights.h"

void tkDetachLight(LcOaLight *light)
{
    if (!light)
        return;
    // These are separate tests and not a chain, because one light can hold several groups of
    // values: a spot light has colours, a position, an attenuation and a direction, each with
    // wrappers of its own.
    if (auto *common = dynamic_cast<LcOaCommonLight *>(light)) {
        // The cast only turns the value's address into the key to search by; the colour is not
        // written.
        tkWrapperCore::DetachAll(const_cast<LcLVec3f *>(&common->GetAmbientColor()), nullptr);
        tkWrapperCore::DetachAll(const_cast<LcLVec3f *>(&common->GetDiffuseColor()), nullptr);
        tkWrapperCore::DetachAll(const_cast<LcLVec3f *>(&common->GetSpecularColor()), nullptr);
    }
    if (auto *position = dynamic_cast<LcOaPositionLight *>(light)) {
        tkWrapperCore::DetachAll(const_cast<LcLPos3f *>(&position->GetPosition()), nullptr);
        tkWrapperCore::DetachAll(const_cast<LcLVec3f *>(&position->GetAttenuation()), nullptr);
    }
    if (auto *spot = dynamic_cast<LcOaSpotLight *>(light))
        tkWrapperCore::DetachAll(const_cast<LcLUnitVec3f *>(&spot->GetDirection()), nullptr);
    if (auto *distant = dynamic_cast<LcOaDistantLight *>(light))
        tkWrapperCore::DetachAll(const_cast<LcLUnitVec3f *>(&distant->GetDirection()), nullptr);
    // Every wrapper of the light itself (the kinds share the light's address).
    tkWrapperCore::DetachAll(light, nullptr);
}

namespace
{
// The three components of a vector-like value as a new vector of the
// kernel's kind.
LcLVec3f AsVec(const LcLVec3f &v)
{
    return LcLVec3f(v[0], v[1], v[2]);
}
LcLPos3f AsPos(const LcLPos3f &p)
{
    return LcLPos3f(p[0], p[1], p[2]);
}
} // namespace

// Spot light.

HRESULT tkOaSpotLight::get_Position(IDispatch **result)
{
    LcOaSpotLight *light = GetKernel();
    // GetPosition has to return a reference into the light, not a temporary: Edit takes its
    // address, and the wrapper writes there without SetPosition being called.
    return m_position.Get(light ? Edit(light->GetPosition()) : nullptr, GetLockRef(), result);
}

HRESULT tkOaSpotLight::put_Position(IDispatch *value)
{
    // PutValue has taken the write lock and refused a wrong object before the lambda runs, so the
    // lambda needs no checks.
    return PutValue<tkLPos3f>(value,
                              [](LcOaSpotLight *light, const LcLPos3f &p) { light->SetPosition(AsPos(p)); });
}

HRESULT tkOaSpotLight::get_Direction(IDispatch **result)
{
    LcOaSpotLight *light = GetKernel();
    return m_direction.Get(light ? Edit(light->GetDirection()) : nullptr, GetLockRef(), result);
}

HRESULT tkOaSpotLight::put_Direction(IDispatch *value)
{
    // The unwrap asks for a unit vector wrapper; a plain vector is refused with 505 and not
    // converted.
    return PutValue<tkLUnitVec3f>(
        value, [](LcOaSpotLight *light, const LcLUnitVec3f &d) { light->SetDirection(d); });
}

HRESULT tkOaSpotLight::get_Attenuation(IDispatch **result)
{
    LcOaSpotLight *light = GetKernel();
    return m_attenuation.Get(light ? Edit(light->GetAttenuation()) : nullptr, GetLockRef(), result);
}

HRESULT tkOaSpotLight::put_Attenuation(IDispatch *value)
{
    return PutValue<tkLVec3f>(
        value, [](LcOaSpotLight *light, const LcLVec3f &a) { light->SetAttenuation(AsVec(a)); });
}

HRESULT tkOaSpotLight::get_DropOffRate(double *result)
{
    return Guard([&] {
        *result = ReadKernel()->GetDropOffRate();
        return S_OK;
    });
}

// A double has no live view, so a script's change to the rate comes through this member and its
// write lock.
HRESULT tkOaSpotLight::put_DropOffRate(double value)
{
    return Guard([&] {
        LcOcomScopedLockRef write(GetLockRef());
        WriteKernel(write)->SetDropOffRate(value);
        return S_OK;
    });
}

HRESULT tkOaSpotLight::get_CutoffAngle(double *result)
{
    return Guard([&] {
        *result = ReadKernel()->GetCutoffAngle();
        return S_OK;
    });
}

HRESULT tkOaSpotLight::put_CutoffAngle(double value)
{
    return Guard([&] {
        // Started before WriteKernel, which checks it, and held until the lambda returns, when the
        // angle is already stored.
        LcOcomScopedLockRef write(GetLockRef());
        WriteKernel(write)->SetCutoffAngle(value);
        return S_OK;
    });
}

void tkOaSpotLight::FollowOwnLock()
{
    // A slot left out here would keep its view under the previous lock, so a slot added to this
    // class needs a line here too.
    m_position.FollowLock(GetLockRef());
    m_direction.FollowLock(GetLockRef());
    m_attenuation.FollowLock(GetLockRef());
}

// Distant light.

HRESULT tkOaDistantLight::get_Direction(IDispatch **result)
{
    LcOaDistantLight *light = GetKernel();
    // The current lock is passed on every call; FollowOwnLock is for a view handed out before the
    // lock changed.
    return m_direction.Get(light ? Edit(light->GetDirection()) : nullptr, GetLockRef(), result);
}

HRESULT tkOaDistantLight::put_Direction(IDispatch *value)
{
    return PutValue<tkLUnitVec3f>(
        value, [](LcOaDistantLight *light, const LcLUnitVec3f &d) { light->SetDirection(d); });
}

void tkOaDistantLight::FollowOwnLock()
{
    m_direction.FollowLock(GetLockRef());
}

// Point light.

HRESULT tkOaPointLight::get_Position(IDispatch **result)
{
    LcOaPointLight *light = GetKernel();
    return m_position.Get(light ? Edit(light->GetPosition()) : nullptr, GetLockRef(), result);
}

HRESULT tkOaPointLight::put_Position(IDispatch *value)
{
    return PutValue<tkLPos3f>(value,
                              [](LcOaPointLight *light, const LcLPos3f &p) { light->SetPosition(AsPos(p)); });
}

HRESULT tkOaPointLight::get_Attenuation(IDispatch **result)
{
    LcOaPointLight *light = GetKernel();
    return m_attenuation.Get(light ? Edit(light->GetAttenuation()) : nullptr, GetLockRef(), result);
}

HRESULT tkOaPointLight::put_Attenuation(IDispatch *value)
{
    // The components are copied into a new vector, so later edits of the caller's object do not
    // reach the light; edits through get_Attenuation do.
    return PutValue<tkLVec3f>(
        value, [](LcOaPointLight *light, const LcLVec3f &a) { light->SetAttenuation(AsVec(a)); });
}

void tkOaPointLight::FollowOwnLock()
{
    m_position.FollowLock(GetLockRef());
    m_attenuation.FollowLock(GetLockRef());
}
