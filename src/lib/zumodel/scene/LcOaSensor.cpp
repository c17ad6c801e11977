// Sensors: callbacks on the notifications a partition receives.
#include "scene/LcOaSensor.h"

#include "error/LcUComponent.h"
#include "partition/LcOaPartition.h"

// Zero until Initialise registers the class, and zero again after Terminate.
int LcOaSensor::m_class_type = 0;

namespace
{

LcUComponent s_component;

} // namespace

LcOaSensor::~LcOaSensor()
{
    // The target is already null here if the partition went first and called ForgetTargetInternal,
    // so a dead partition is not touched.
    if (m_target)
        m_target->RemoveOwner(this);
}

int LcOaSensor::GetType() const
{
    return m_class_type;
}

unsigned LcOaSensor::InternalSizeOf() const
{
    return sizeof(LcOaSensor);
}

void LcOaSensor::Notify(unsigned int flags)
{
    if (m_callback)
        m_callback(this, flags, m_callback_data);
}

void LcOaSensor::SetTarget(LcOaPartition *partition)
{
    // A null partition just detaches the sensor; passing the current target leaves its owners and
    // joins them again.
    if (m_target)
        m_target->RemoveOwner(this);
    m_target = partition;
    if (m_target)
        m_target->AddOwner(this);
}

int LcOaSensor::Initialise()
{
    // The base class comes first because its class type is passed as the parent in the
    // registration.
    if (s_component.Initialise("LcOaSensor", "LcOaSensor.cpp")) {
        LcOaSceneBase::Initialise();
        RegisterSubClass(&m_class_type, "LcOaSensor", LcOaSceneBase::GetClassType(), nullptr);
    }
    return 1;
}

int LcOaSensor::Terminate()
{
    // Undoes Initialise in reverse, unregistering the subclass before its base terminates.
    if (s_component.Terminate()) {
        UnregisterSubClass(&m_class_type);
        m_class_type = 0;
        LcOaSceneBase::Terminate();
    }
    return 1;
}

int LcOaSensor::IsInitialised()
{
    return s_component.IsInitialised();
}
