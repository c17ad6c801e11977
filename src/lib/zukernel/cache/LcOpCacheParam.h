// LcOpCacheParam: one parameter value of a scene plug-in as a cache
// recorded it; two are equal when their values are.
#pragma once

#include "value/LcOaData.h"

class LcOpCacheParam
{
public:
    LcOpCacheParam() = default;
    explicit LcOpCacheParam(const LcOaData &value) : m_value(value) {}

    const LcOaData &GetValue() const { return m_value; }
    LcOaData &EditValue() { return m_value; }

    bool operator==(const LcOpCacheParam &other) const { return m_value == other.m_value; }
    bool operator!=(const LcOpCacheParam &other) const { return !(*this == other); }

private:
    LcOaData m_value;
};
