// tkOaSpotLight, tkOaDistantLight, tkOaPointLight: the lights of the scene
// for scripts and hosts, one class per kind of light, each answering its own
// interface, the common light interface and ItkBase. Colours, position,
// direction and attenuation are handed out as live values that write the
// light in place under the light's lock; the drop-off rate and cutoff angle
// are read and written directly. Values are stored as given: nothing is
// range-tested or normalised here.
//
// A light of the scene's lights collection is wrapped in place, not owned,
// under the collection's lock (a kernel lock on the scene-lights element,
// so every write is passed on to the kernel's watchers); a standalone light
// made by the object factory owns its light under the state's permanent
// lock until a lights collection adopts it.
#pragma once

#include "ItkOaDistantLight.h"
#include "ItkOaPointLight.h"
#include "ItkOaSpotLight.h"
#include "light/LcOaDistantLight.h"
#include "light/LcOaPointLight.h"
#include "light/LcOaSpotLight.h"
#include "light/tkSubValueSlot.h"
#include "values/tkLVec3f.h"

// {6ADBA2B0-8A6E-41FF-9B3F-338CE8166684}: the members every light shares.
constexpr IID IID_ItkOaCommonLight = {
    0x6ADBA2B0, 0x8A6E, 0x41FF, {0x9B, 0x3F, 0x33, 0x8C, 0xE8, 0x16, 0x66, 0x84}};

// Detaches every wrapper of `light` and of the values inside it: the light
// is about to leave the scene or to be freed.
void tkDetachLight(LcOaLight *light);

template <class Derived, class Interface, class Kernel>
class tkOaCommonLightImpl : public tkWrapper<Derived, Interface, Kernel>
{
    using Base = tkWrapper<Derived, Interface, Kernel>;

public:
    static constexpr bool kCopyable = false;
    static bool AnswersBase(REFIID iid) { return iid == IID_ItkOaCommonLight; }

    // A new standalone default light owned by its wrapper under `permanent`;
    // null when it cannot be made.
    static LcAuPtr<IDispatch> NewStandalone(const LcOcomLockRef &permanent)
    {
        // Lights come from the scene model's own allocator, which answers
        // null when it has no room.
        Kernel *light = new Kernel;
        if (!light)
            return {};
        Derived *w = nullptr;
        if (Derived::CreateInstance(&w) != S_OK) {
            delete light;
            return {};
        }
        w->Attach(light, permanent, true);
        return LcAuPtr<IDispatch>::Adopt(static_cast<IDispatch *>(w));
    }

    // Frees an owned light (one nobody else counts); the views of its values
    // are detached first.
    static void DeleteOwned(Kernel *light)
    {
        if (!light)
            return;
        tkDetachLight(light);
        LcOaBase::TakeAndRelease(light);
    }

    HRESULT get_AmbientColor(IDispatch **result) override { return Color(m_ambient, 0, result); }
    HRESULT put_AmbientColor(IDispatch *value) override { return PutColor(0, value); }
    HRESULT get_DiffuseColor(IDispatch **result) override { return Color(m_diffuse, 1, result); }
    HRESULT put_DiffuseColor(IDispatch *value) override { return PutColor(1, value); }
    HRESULT get_SpecularColor(IDispatch **result) override { return Color(m_specular, 2, result); }
    HRESULT put_SpecularColor(IDispatch *value) override { return PutColor(2, value); }

    HRESULT get_IsEye(VARIANT_BOOL *result) override
    {
        return this->Guard([&] {
            *result = this->ReadKernel()->IsEye() ? VARIANT_TRUE : VARIANT_FALSE;
            return S_OK;
        });
    }
    HRESULT put_IsEye(VARIANT_BOOL value) override
    {
        return this->Guard([&] {
            LcOcomScopedLockRef write(this->GetLockRef());
            this->WriteKernel(write)->SetEye(value == VARIANT_TRUE ? 1 : 0);
            return S_OK;
        });
    }

    // The values handed out follow the light to its new lock.
    HRESULT put_tkLock(std::int32_t value) override
    {
        HRESULT hr = Base::put_tkLock(value);
        if (hr == S_OK)
            FollowLock();
        return hr;
    }
    // The light was adopted by a lights collection: its values follow.
    void FollowLock()
    {
        m_ambient.FollowLock(this->GetLockRef());
        m_diffuse.FollowLock(this->GetLockRef());
        m_specular.FollowLock(this->GetLockRef());
        static_cast<Derived *>(this)->FollowOwnLock();
    }

protected:
    tkOaCommonLightImpl() : Base(Derived::Table()) {}

    // A vector, position or unit vector inside the light, writable in place.
    template <class T>
    static T *Edit(const T &value)
    {
        return const_cast<T *>(&value);
    }

    // The write of a value member: strict unwrap of a `Value` wrapper (505),
    // then `store` with the kernel light and the value.
    template <class Value, class Store>
    HRESULT PutValue(IDispatch *value, Store store)
    {
        return this->Guard([&] {
            LcOcomScopedLockRef write(this->GetLockRef());
            Kernel *light = this->WriteKernel(write);
            const typename Value::KernelType *v = Value::Unwrap(value, true);
            if (!v)
                throw LcOcomErr(LcOcomErr::eINVALID_OBJECT, 0);
            store(light, *v);
            return S_OK;
        });
    }

private:
    HRESULT Color(tkSubValueSlot<tkLVec3f> &slot, int which, IDispatch **result)
    {
        Kernel *light = this->GetKernel();
        LcLVec3f *color = nullptr;
        if (light)
            color = Edit(which == 0   ? light->GetAmbientColor()
                         : which == 1 ? light->GetDiffuseColor()
                                      : light->GetSpecularColor());
        return slot.Get(color, this->GetLockRef(), result);
    }
    HRESULT PutColor(int which, IDispatch *value)
    {
        return PutValue<tkLVec3f>(value, [&](Kernel *light, const LcLVec3f &v) {
            LcLVec3f copy(v[0], v[1], v[2]);
            if (which == 0)
                light->SetAmbientColor(copy);
            else if (which == 1)
                light->SetDiffuseColor(copy);
            else
                light->SetSpecularColor(copy);
        });
    }

    tkSubValueSlot<tkLVec3f> m_ambient;
    tkSubValueSlot<tkLVec3f> m_diffuse;
    tkSubValueSlot<tkLVec3f> m_specular;
};

class tkOaSpotLight : public tkOaCommonLightImpl<tkOaSpotLight, ItkOaSpotLight, LcOaSpotLight>
{
public:
    static constexpr const char16_t *kObjectName = u"tkOaSpotLight";
    static constexpr const char *kKernelType = "LcOaSpotLight";
    static const LcAuMemberTable &Table() { return kItkOaSpotLightTable; }

    HRESULT get_Position(IDispatch **result) override;
    HRESULT put_Position(IDispatch *value) override;
    HRESULT get_Direction(IDispatch **result) override;
    HRESULT put_Direction(IDispatch *value) override;
    HRESULT get_Attenuation(IDispatch **result) override;
    HRESULT put_Attenuation(IDispatch *value) override;
    HRESULT get_DropOffRate(double *result) override;
    HRESULT put_DropOffRate(double value) override;
    HRESULT get_CutoffAngle(double *result) override;
    HRESULT put_CutoffAngle(double value) override;

    void FollowOwnLock();

private:
    // Released before the colours, in reverse order of declaration.
    tkSubValueSlot<tkLPos3f> m_position;
    tkSubValueSlot<tkLUnitVec3f> m_direction;
    tkSubValueSlot<tkLVec3f> m_attenuation;
};

class tkOaDistantLight : public tkOaCommonLightImpl<tkOaDistantLight, ItkOaDistantLight, LcOaDistantLight>
{
public:
    static constexpr const char16_t *kObjectName = u"tkOaDistantLight";
    static constexpr const char *kKernelType = "LcOaDistantLight";
    static const LcAuMemberTable &Table() { return kItkOaDistantLightTable; }

    HRESULT get_Direction(IDispatch **result) override;
    HRESULT put_Direction(IDispatch *value) override;

    void FollowOwnLock();

private:
    tkSubValueSlot<tkLUnitVec3f> m_direction;
};

class tkOaPointLight : public tkOaCommonLightImpl<tkOaPointLight, ItkOaPointLight, LcOaPointLight>
{
public:
    static constexpr const char16_t *kObjectName = u"tkOaPointLight";
    static constexpr const char *kKernelType = "LcOaPointLight";
    static const LcAuMemberTable &Table() { return kItkOaPointLightTable; }

    HRESULT get_Position(IDispatch **result) override;
    HRESULT put_Position(IDispatch *value) override;
    HRESULT get_Attenuation(IDispatch **result) override;
    HRESULT put_Attenuation(IDispatch *value) override;

    void FollowOwnLock();

private:
    tkSubValueSlot<tkLPos3f> m_position;
    tkSubValueSlot<tkLVec3f> m_attenuation;
};
