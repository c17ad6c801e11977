// ZuglVec4f: four single-precision floats: RGBA colours and homogeneous
// values in the layout OpenGL takes them.
#pragma once

class LcUWriteStream;
class LcUReadStream;

class ZuglVec4f
{
public:
    // Leaves the components unset.
    ZuglVec4f() = default;
    ZuglVec4f(float a, float b, float c, float d) : v{a, b, c, d} {}
    explicit ZuglVec4f(const float *p) : v{p[0], p[1], p[2], p[3]} {}

    void SetValue(float a, float b, float c, float d)
    {
        v[0] = a;
        v[1] = b;
        v[2] = c;
        v[3] = d;
    }
    void SetValue(const float *p)
    {
        v[0] = p[0];
        v[1] = p[1];
        v[2] = p[2];
        v[3] = p[3];
    }
    const float *GetValue() const { return v; }
    float *GetValue() { return v; }
    float Get(int i) const { return v[i]; }
    void Set(int i, float value) { v[i] = value; }
    float operator[](int i) const { return v[i]; }

    bool operator==(const ZuglVec4f &o) const
    {
        return v[0] == o.v[0] && v[1] == o.v[1] && v[2] == o.v[2] && v[3] == o.v[3];
    }
    bool operator!=(const ZuglVec4f &o) const { return !(*this == o); }

    ZuglVec4f operator-() const { return ZuglVec4f(-v[0], -v[1], -v[2], -v[3]); }
    ZuglVec4f &operator+=(const ZuglVec4f &o)
    {
        for (int i = 0; i < 4; ++i)
            v[i] += o.v[i];
        return *this;
    }
    ZuglVec4f &operator-=(const ZuglVec4f &o)
    {
        for (int i = 0; i < 4; ++i)
            v[i] -= o.v[i];
        return *this;
    }
    ZuglVec4f &operator*=(const ZuglVec4f &o)
    {
        for (int i = 0; i < 4; ++i)
            v[i] *= o.v[i];
        return *this;
    }
    ZuglVec4f &operator/=(const ZuglVec4f &o)
    {
        for (int i = 0; i < 4; ++i)
            v[i] /= o.v[i];
        return *this;
    }
    ZuglVec4f &operator+=(double d)
    {
        for (float &c : v)
            c = (float)(c + d);
        return *this;
    }
    ZuglVec4f &operator-=(double d)
    {
        for (float &c : v)
            c = (float)(c - d);
        return *this;
    }
    ZuglVec4f &operator*=(double d)
    {
        for (float &c : v)
            c = (float)(c * d);
        return *this;
    }
    ZuglVec4f &operator/=(double d)
    {
        for (float &c : v)
            c = (float)(c / d);
        return *this;
    }
    double Dot(const ZuglVec4f &o) const
    {
        return (double)v[0] * o.v[0] + (double)v[1] * o.v[1] + (double)v[2] * o.v[2] + (double)v[3] * o.v[3];
    }

    // Four singles.
    void WriteContents(LcUWriteStream *stream) const;
    void ReadContents(LcUReadStream *stream);

    float v[4];
};
