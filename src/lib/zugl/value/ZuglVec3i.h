// ZuglVec3i: three signed 32-bit integers (triangle corner indices and the like).
#pragma once

class LcUWriteStream;
class LcUReadStream;

class ZuglVec3i
{
public:
    // Leaves the components unset.
    ZuglVec3i() = default;
    ZuglVec3i(int a, int b, int c) : v{a, b, c} {}
    explicit ZuglVec3i(const int *p) : v{p[0], p[1], p[2]} {}

    void SetValue(int a, int b, int c)
    {
        v[0] = a;
        v[1] = b;
        v[2] = c;
    }
    void SetValue(const int *p)
    {
        v[0] = p[0];
        v[1] = p[1];
        v[2] = p[2];
    }
    const int *GetValue() const { return v; }
    int *GetValue() { return v; }
    int Get(int i) const { return v[i]; }
    void Set(int i, int value) { v[i] = value; }
    int operator[](int i) const { return v[i]; }
    bool operator==(const ZuglVec3i &o) const { return v[0] == o.v[0] && v[1] == o.v[1] && v[2] == o.v[2]; }
    bool operator!=(const ZuglVec3i &o) const { return !(*this == o); }

    // Three Int32.
    void WriteContents(LcUWriteStream *stream) const;
    void ReadContents(LcUReadStream *stream);

    int v[3];
};
