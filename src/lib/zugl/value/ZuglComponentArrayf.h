// ZuglComponentArrayf: a non-owning view of an array of float tuples with
// 2, 3 or 4 components, enough to hand OpenGL the pointer, the component
// count and the stride (count x 4 bytes).
#pragma once

#include "value/ZuglVec2f.h"
#include "value/ZuglVec3f.h"
#include "value/ZuglVec4f.h"

class ZuglComponentArrayf
{
public:
    ZuglComponentArrayf() = default;
    ZuglComponentArrayf(const ZuglComponentArrayf &) = default;
    ZuglComponentArrayf &operator=(const ZuglComponentArrayf &) = default;

    void SetVec2f(ZuglVec2f *data)
    {
        m_data = data ? data->GetValue() : nullptr;
        m_num_components = 2;
    }
    void SetVec3f(ZuglVec3f *data)
    {
        m_data = data ? data->GetValue() : nullptr;
        m_num_components = 3;
    }
    void SetVec4f(ZuglVec4f *data)
    {
        m_data = data ? data->GetValue() : nullptr;
        m_num_components = 4;
    }
    ZuglVec2f *GetVec2f() const { return reinterpret_cast<ZuglVec2f *>(m_data); }
    ZuglVec3f *GetVec3f() const { return reinterpret_cast<ZuglVec3f *>(m_data); }
    ZuglVec4f *GetVec4f() const { return reinterpret_cast<ZuglVec4f *>(m_data); }
    int GetStride() const { return m_num_components * 4; }

    float *m_data = nullptr;
    int m_num_components = 0;
};
