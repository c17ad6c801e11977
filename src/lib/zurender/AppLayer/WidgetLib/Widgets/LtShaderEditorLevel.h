#pragma once
// The levels of detail at which the shader editors show arguments.
enum LtShaderEditorLevel : unsigned
{
    eSHADER_EDITOR_LEVEL_BASIC = 1,
    eSHADER_EDITOR_LEVEL_INTERMEDIATE = 2,
    eSHADER_EDITOR_LEVEL_ADVANCED = 3
};
