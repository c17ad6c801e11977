// LcOaLight: a light that a partition keeps in its light list and that the
// review kernel creates and compares for its lighting. Each light puts
// itself into one OpenGL light: the partition's light setup hands every
// light that is on the next free OpenGL light number.
//
// Component "LcOaLight" registers the light classes.
#pragma once

#include "object/LcOaRunBase.h"

class LcOaLight : public LcOaRunBase
{
public:
    ~LcOaLight() override;
    int GetType() const override;
    unsigned InternalSizeOf() const override;
    // The on flag (Boolean).
    void WriteContents(LcUWriteStream *stream) const override;
    void ReadContents(LcUReadStream *stream) override;

    // Sets up and enables the OpenGL light whose number *light holds, then
    // steps *light to the next number. The on flag is not tested: the
    // caller renders only lights that are on.
    virtual void GLRender(int *light) const = 0;
    // Every field equal, exactly; the other light is of this light's class.
    virtual int EqualContents(const LcOaLight *other) const;

    int IsOn() const { return m_on; }
    void SetOn(int on) { m_on = on ? 1 : 0; }
    // 1 when both lights are of the same class with equal contents.
    int Equals(const LcOaLight *other) const;

    static int Initialise();
    static int Terminate();
    static int IsInitialised();
    static int GetClassType() { return m_class_type; }
    static int m_class_type;

protected:
    LcOaLight() = default;

private:
    int m_on = 1;
};
