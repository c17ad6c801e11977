#pragma once
// A kit shader entity whose arguments the argument controls edit: the
// classic granite colour (a real scale above 0, an enumerated type, four
// colours, a real detail from 0, an integer seed), the texture-space "st layout" (booleans) and the wood
// colour (a vector). Argument numbers are the shader index's.
#include "WidgetLibTestSupport.h"

#include "Api/LfShaderArg.h"
#include "sn_api.h"

struct ShaderArgFixture
{
    static constexpr unsigned kGranite = 3081, kGraniteScale = 3082, kGraniteType = 3083,
                              kGraniteColour = 3084, kGraniteDetail = 3089, kGraniteSeed = 3095;
    static constexpr unsigned kStLayout = 1209, kStReflect = 1215;
    static constexpr unsigned kWood = 25, kWoodScale = 29, kTrunkDirection = 3000;

    static _LtEntity *Make(unsigned index)
    {
        LtShader shader = LiShaderCreateByIndex(0, index);
        return shader ? LiEntityCreateShader("fixture", shader) : nullptr;
    }
    static LtData Get(_LtEntity *entity, unsigned argument)
    {
        LtData value{};
        LfShaderArgGet(entity, argument, kArgQueryValue, value);
        return value;
    }
    static LtStatus SetReal(_LtEntity *entity, unsigned argument, double v, unsigned type = 3)
    {
        return LfShaderArgSet(entity, argument, RlDataReal(v, type));
    }
};
