#pragma once
// A small tree of kit directories for the entity controls' tests, each
// found again by its name.
#include "sn_api.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

class NamedDirectories
{
public:
    // A new directory, put in parent when there is one.
    _LtEntity *Add(const char *name, _LtEntity *parent)
    {
        _LtEntity *d = LiEntityCreateDirectory(name, nullptr);
        if (parent) {
            EXPECT_EQ(LiEntitySetEntity(parent, d, nullptr, 0x20000), 0u);
        }
        m_byName[name] = d;
        return d;
    }
    _LtEntity *At(const std::string &name) const { return m_byName.at(name); }

private:
    std::map<std::string, _LtEntity *> m_byName;
};
