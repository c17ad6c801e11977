// ZuglVec3f: three single-precision floats, the drawing layer's 3D vector
// (coordinates and normals), laid out as OpenGL's client arrays take them.
#pragma once

#include "vector/LcLVecTypes.h"

class LcUWriteStream;
class LcUReadStream;

class ZuglVec3f
{
public:
    // Leaves the components unset.
    ZuglVec3f() = default;
    ZuglVec3f(float x, float y, float z) : x(x), y(y), z(z) {}
    explicit ZuglVec3f(const float *v) : x(v[0]), y(v[1]), z(v[2]) {}
    explicit ZuglVec3f(const LcLVec3f &v) { SetValue(v); }
    explicit ZuglVec3f(const LcLPos3f &v) { SetValue(v); }

    void SetValue(float vx, float vy, float vz)
    {
        x = vx;
        y = vy;
        z = vz;
    }
    void SetValue(const float *v)
    {
        x = v[0];
        y = v[1];
        z = v[2];
    }
    // Rounds each double component to float.
    void SetValue(const LcLVec3f &v)
    {
        x = (float)v[0];
        y = (float)v[1];
        z = (float)v[2];
    }
    void SetValue(const LcLPos3f &v)
    {
        x = (float)v[0];
        y = (float)v[1];
        z = (float)v[2];
    }
    const float *GetValue() const { return &x; }
    float *GetValue() { return &x; }
    float Get(int i) const { return (&x)[i]; }
    void Set(int i, float v) { (&x)[i] = v; }
    float operator[](int i) const { return (&x)[i]; }

    bool operator==(const ZuglVec3f &v) const { return x == v.x && y == v.y && z == v.z; }
    bool operator!=(const ZuglVec3f &v) const { return !(*this == v); }

    ZuglVec3f operator-() const { return ZuglVec3f(-x, -y, -z); }
    ZuglVec3f &operator+=(const ZuglVec3f &v)
    {
        x += v.x;
        y += v.y;
        z += v.z;
        return *this;
    }
    ZuglVec3f &operator-=(const ZuglVec3f &v)
    {
        x -= v.x;
        y -= v.y;
        z -= v.z;
        return *this;
    }
    ZuglVec3f &operator*=(const ZuglVec3f &v)
    {
        x *= v.x;
        y *= v.y;
        z *= v.z;
        return *this;
    }
    ZuglVec3f &operator/=(const ZuglVec3f &v)
    {
        x /= v.x;
        y /= v.y;
        z /= v.z;
        return *this;
    }
    ZuglVec3f &operator+=(double d)
    {
        x = (float)(x + d);
        y = (float)(y + d);
        z = (float)(z + d);
        return *this;
    }
    ZuglVec3f &operator-=(double d)
    {
        x = (float)(x - d);
        y = (float)(y - d);
        z = (float)(z - d);
        return *this;
    }
    ZuglVec3f &operator*=(double d)
    {
        x = (float)(x * d);
        y = (float)(y * d);
        z = (float)(z * d);
        return *this;
    }
    ZuglVec3f &operator/=(double d)
    {
        x = (float)(x / d);
        y = (float)(y / d);
        z = (float)(z / d);
        return *this;
    }
    double Dot(const ZuglVec3f &v) const { return (double)x * v.x + (double)y * v.y + (double)z * v.z; }
    ZuglVec3f Cross(const ZuglVec3f &v) const
    {
        return ZuglVec3f(y * v.z - z * v.y, z * v.x - x * v.z, x * v.y - y * v.x);
    }

    operator LcLVec3f() const { return LcLVec3f(x, y, z); }
    operator LcLPos3f() const { return LcLPos3f(x, y, z); }

    // Three singles.
    void WriteContents(LcUWriteStream *stream) const;
    void ReadContents(LcUReadStream *stream);

    float x, y, z;
};
