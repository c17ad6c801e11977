// ZuglVec2f: two single-precision floats, the drawing layer's 2D vector
// (texture coordinates, screen positions), laid out as OpenGL takes them.
#pragma once

#include "vector/LcLVecTypes.h"

class LcUWriteStream;
class LcUReadStream;

class ZuglVec2f
{
public:
    // Leaves the components unset.
    ZuglVec2f() = default;
    ZuglVec2f(float x, float y) : x(x), y(y) {}
    explicit ZuglVec2f(const float *v) : x(v[0]), y(v[1]) {}
    explicit ZuglVec2f(const LcLVec2f &v) { SetValue(v); }
    explicit ZuglVec2f(const LcLPos2f &v) { SetValue(v); }

    void SetValue(float vx, float vy)
    {
        x = vx;
        y = vy;
    }
    void SetValue(const float *v)
    {
        x = v[0];
        y = v[1];
    }
    // Rounds each double component to float.
    void SetValue(const LcLVec2f &v)
    {
        x = (float)v[0];
        y = (float)v[1];
    }
    void SetValue(const LcLPos2f &v)
    {
        x = (float)v[0];
        y = (float)v[1];
    }
    const float *GetValue() const { return &x; }
    float *GetValue() { return &x; }
    float Get(int i) const { return (&x)[i]; }
    void Set(int i, float v) { (&x)[i] = v; }
    float operator[](int i) const { return (&x)[i]; }

    bool operator==(const ZuglVec2f &v) const { return x == v.x && y == v.y; }
    bool operator!=(const ZuglVec2f &v) const { return !(*this == v); }

    ZuglVec2f operator-() const { return ZuglVec2f(-x, -y); }
    ZuglVec2f &operator+=(const ZuglVec2f &v)
    {
        x += v.x;
        y += v.y;
        return *this;
    }
    ZuglVec2f &operator-=(const ZuglVec2f &v)
    {
        x -= v.x;
        y -= v.y;
        return *this;
    }
    ZuglVec2f &operator*=(const ZuglVec2f &v)
    {
        x *= v.x;
        y *= v.y;
        return *this;
    }
    ZuglVec2f &operator/=(const ZuglVec2f &v)
    {
        x /= v.x;
        y /= v.y;
        return *this;
    }
    ZuglVec2f &operator+=(double d)
    {
        x = (float)(x + d);
        y = (float)(y + d);
        return *this;
    }
    ZuglVec2f &operator-=(double d)
    {
        x = (float)(x - d);
        y = (float)(y - d);
        return *this;
    }
    ZuglVec2f &operator*=(double d)
    {
        x = (float)(x * d);
        y = (float)(y * d);
        return *this;
    }
    ZuglVec2f &operator/=(double d)
    {
        x = (float)(x / d);
        y = (float)(y / d);
        return *this;
    }
    double Dot(const ZuglVec2f &v) const { return (double)x * v.x + (double)y * v.y; }
    // The z component of the 3D cross product.
    double Cross(const ZuglVec2f &v) const { return (double)x * v.y - (double)y * v.x; }

    operator LcLVec2f() const { return LcLVec2f(x, y); }
    operator LcLPos2f() const { return LcLPos2f(x, y); }

    // Two singles.
    void WriteContents(LcUWriteStream *stream) const;
    void ReadContents(LcUReadStream *stream);

    float x, y;
};
