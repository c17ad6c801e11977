// The light fixture with checks of a light prototype's argument
// definitions and histories against a table of what each should be.
#pragma once

#include "LightFixture.h"
#include "PrototypeInspect.h"

#include <gtest/gtest.h>

#include <vector>

struct LightArgumentRow
{
    const char *name;
    LtNat32 type, version, id;
};

class PrototypeCheckedLightTest : public LightTest
{
protected:
    // The prototype's arguments in order, each with its name, type, version
    // and identifier; the definitions, for the history check.
    static std::vector<RlParameter *> ExpectLightArguments(LtShaderPrototype p,
                                                           const std::vector<LightArgumentRow> &rows)
    {
        const std::vector<RlParameter *> arguments = Definitions(PrototypeParameters(p));
        EXPECT_EQ(arguments.size(), rows.size());
        for (size_t i = 0; i < arguments.size() && i < rows.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_STREQ(Enquire(arguments[i], 2).value.str, rows[i].name);
            EXPECT_EQ(Enquire(arguments[i], 1).value.n32, rows[i].type);
            EXPECT_EQ(Enquire(arguments[i], 6).value.n32, rows[i].version);
            EXPECT_EQ(Enquire(arguments[i], 7).value.n32, rows[i].id);
        }
        return arguments;
    }

    // The prototype's histories as positions of its arguments, newest first.
    static void ExpectLightHistories(LtShaderPrototype p, const std::vector<RlParameter *> &arguments,
                                     const std::vector<std::vector<size_t>> &expected)
    {
        const std::vector<RlParameter *> histories = Definitions(PrototypeHistories(p));
        ASSERT_EQ(histories.size(), expected.size());
        for (size_t h = 0; h < histories.size(); ++h) {
            std::vector<size_t> positions;
            for (RlParameter *q : Definitions(reinterpret_cast<RlCollection *>(histories[h])))
                for (size_t i = 0; i < arguments.size(); ++i)
                    if (arguments[i] == q)
                        positions.push_back(i);
            EXPECT_EQ(positions, expected[h]) << h;
        }
    }
};
