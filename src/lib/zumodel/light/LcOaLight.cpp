// The light base and the component that registers every light class.
#include "light/LcOaLight.h"

#include "error/LcUComponent.h"
#include "light/LcOaCommonLight.h"
#include "light/LcOaDistantLight.h"
#include "light/LcOaPointLight.h"
#include "light/LcOaPositionLight.h"
#include "light/LcOaSpotLight.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"

// Registers the light classes in the run-time class table and gives every light its on flag, its
// streaming and its comparison. Initialise fills the class identifiers that the GetType methods
// return and Terminate sets them back to 0, so types can be told apart only between the two calls.
// Equals checks the class first and then calls the virtual EqualContents, which derived lights
// extend with their own fields.
int LcOaLight::m_class_type = 0;

namespace
{

LcUComponent s_component;

} // namespace

LcOaLight::~LcOaLight() = default;

int LcOaLight::GetType() const
{
    return m_class_type;
}

unsigned LcOaLight::InternalSizeOf() const
{
    return sizeof(LcOaLight);
}

void LcOaLight::WriteContents(LcUWriteStream *stream) const
{
    LcOaRunBase::WriteContents(stream);
    stream->WriteBoolean(m_on);
}

void LcOaLight::ReadContents(LcUReadStream *stream)
{
    LcOaRunBase::ReadContents(stream);
    // Brought to 0 or 1 as SetOn does, because EqualContents compares the flags as plain integers.
    m_on = stream->ReadBoolean() ? 1 : 0;
}

int LcOaLight::EqualContents(const LcOaLight *other) const
{
    return m_on == other->m_on;
}

int LcOaLight::Equals(const LcOaLight *other) const
{
    // This test must precede EqualContents, whose overrides cast the other light to their own
    // class without checking it.
    if (!other || other->GetType() != GetType())
        return 0;
    return EqualContents(other) ? 1 : 0;
}

int LcOaLight::Initialise()
{
    if (s_component.Initialise("LcOaLight", "LcOaLight.cpp")) {
        LcOaRunBase::Initialise();
        // Parents come first: each call takes its parent's identifier by value, so an earlier call
        // must already have filled it in. Classes that only serve as bases pass no create
        // function.
        RegisterSubClass(&m_class_type, "LcOaLight", LcOaRunBase::GetClassType(), nullptr);
        RegisterSubClass(&LcOaCommonLight::m_class_type, "LcOaCommonLight", m_class_type, nullptr);
        RegisterSubClass(&LcOaDistantLight::m_class_type, "LcOaDistantLight", LcOaCommonLight::m_class_type,
                         &LcOaDistantLight::Create);
        RegisterSubClass(&LcOaPositionLight::m_class_type, "LcOaPositionLight", LcOaCommonLight::m_class_type,
                         nullptr);
        RegisterSubClass(&LcOaPointLight::m_class_type, "LcOaPointLight", LcOaPositionLight::m_class_type,
                         &LcOaPointLight::Create);
        RegisterSubClass(&LcOaSpotLight::m_class_type, "LcOaSpotLight", LcOaPositionLight::m_class_type,
                         &LcOaSpotLight::Create);
    }
    return 1;
}

int LcOaLight::Terminate()
{
    if (s_component.Terminate()) {
        // Derived classes go before their bases, the reverse of Initialise, and the run base is
        // terminated last.
        UnregisterSubClass(&LcOaSpotLight::m_class_type);
        UnregisterSubClass(&LcOaPointLight::m_class_type);
        UnregisterSubClass(&LcOaPositionLight::m_class_type);
        UnregisterSubClass(&LcOaDistantLight::m_class_type);
        UnregisterSubClass(&LcOaCommonLight::m_class_type);
        UnregisterSubClass(&m_class_type);
        LcOaSpotLight::m_class_type = LcOaPointLight::m_class_type = LcOaPositionLight::m_class_type = 0;
        LcOaDistantLight::m_class_type = LcOaCommonLight::m_class_type = m_class_type = 0;
        LcOaRunBase::Terminate();
    }
    return 1;
}

int LcOaLight::IsInitialised()
{
    return s_component.IsInitialised();
}
