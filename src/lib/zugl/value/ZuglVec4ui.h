// ZuglVec4ui: four unsigned 32-bit integers.
#pragma once

class LcUWriteStream;
class LcUReadStream;

class ZuglVec4ui
{
public:
    // Leaves the components unset.
    ZuglVec4ui() = default;
    ZuglVec4ui(unsigned a, unsigned b, unsigned c, unsigned d) : v{a, b, c, d} {}
    explicit ZuglVec4ui(const unsigned *p) : v{p[0], p[1], p[2], p[3]} {}

    void SetValue(unsigned a, unsigned b, unsigned c, unsigned d)
    {
        v[0] = a;
        v[1] = b;
        v[2] = c;
        v[3] = d;
    }
    void SetValue(const unsigned *p)
    {
        v[0] = p[0];
        v[1] = p[1];
        v[2] = p[2];
        v[3] = p[3];
    }
    const unsigned *GetValue() const { return v; }
    unsigned *GetValue() { return v; }
    unsigned Get(int i) const { return v[i]; }
    void Set(int i, unsigned value) { v[i] = value; }
    unsigned operator[](int i) const { return v[i]; }
    bool operator==(const ZuglVec4ui &o) const
    {
        return v[0] == o.v[0] && v[1] == o.v[1] && v[2] == o.v[2] && v[3] == o.v[3];
    }
    bool operator!=(const ZuglVec4ui &o) const { return !(*this == o); }

    // Four Nat32.
    void WriteContents(LcUWriteStream *stream) const;
    void ReadContents(LcUReadStream *stream);

    unsigned v[4];
};
