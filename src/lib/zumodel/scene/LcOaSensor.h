// LcOaSensor: a small scene object through which outside code (the viewer's
// automatic redraw) is called back whenever a partition is notified of a
// change. The sensor does not hold its target: whoever targets a sensor at
// a partition keeps the partition alive until the sensor is retargeted or
// gone, and a partition that goes first forgets its sensors' targets.
#pragma once

#include "object/LcOaSceneBase.h"

class LcOaPartition;

class LcOaSensor : public LcOaSceneBase
{
public:
    typedef void (*Callback)(LcOaSensor *sensor, unsigned flags, void *data);

    LcOaSensor() = default;
    // Leaves its target's owners.
    ~LcOaSensor() override;
    int GetType() const override;
    unsigned InternalSizeOf() const override;
    // Calls the callback with the flags, when one is set.
    void Notify(unsigned int flags) override;
    void ProcessUpdate(LcOaGraphBaseData *) override {}

    // Leaves the old target's owners and joins the new one's.
    void SetTarget(LcOaPartition *partition);
    LcOaPartition *GetTarget() const { return m_target; }
    void SetCallback(Callback callback, void *data)
    {
        m_callback = callback;
        m_callback_data = data;
    }
    void *GetCallbackdata() const { return m_callback_data; }
    // For a partition that is going: forgets the target without leaving it.
    void ForgetTargetInternal() { m_target = nullptr; }

    static int Initialise();
    static int Terminate();
    static int IsInitialised();
    static int GetClassType() { return m_class_type; }
    static int m_class_type;

private:
    LcOaPartition *m_target = nullptr;
    Callback m_callback = nullptr;
    void *m_callback_data = nullptr;
};
