// The kinds of shader objects: colour, reflectance, transparency and
// displacement shaders and the 2D texture space of a material's slots, the
// 3D texture space, which no slot takes, and the background, which the
// element takes. Each has its own interface and adds no member.
#pragma once

#include "ItkOw2DTextureSpaceShader.h"
#include "ItkOw3DTextureSpaceShader.h"
#include "ItkOwBackgroundShader.h"
#include "ItkOwColorShader.h"
#include "ItkOwDisplacementShader.h"
#include "ItkOwReflectanceShader.h"
#include "ItkOwTransparencyShader.h"
#include "vistrel/tkOwShader.h"

#define TK_OW_SHADER_KIND(Class, Name, Itf)                                                                  \
    class Class : public tkOwShader<Class, Itf>                                                              \
    {                                                                                                        \
    public:                                                                                                  \
        static constexpr const char16_t *kObjectName = Name;                                                 \
        static const LcAuMemberTable &Table() { return k##Itf##Table; }                                      \
        Class() : tkOwShader(Table()) {}                                                                     \
    }

TK_OW_SHADER_KIND(tkOwColorShader, u"tkOwColorShader", ItkOwColorShader);
TK_OW_SHADER_KIND(tkOwReflectanceShader, u"tkOwReflectanceShader", ItkOwReflectanceShader);
TK_OW_SHADER_KIND(tkOwTransparencyShader, u"tkOwTransparencyShader", ItkOwTransparencyShader);
TK_OW_SHADER_KIND(tkOwDisplacementShader, u"tkOwDisplacementShader", ItkOwDisplacementShader);
TK_OW_SHADER_KIND(tkOw2DTextureSpaceShader, u"tkOw2DTextureSpaceShader", ItkOw2DTextureSpaceShader);
TK_OW_SHADER_KIND(tkOw3DTextureSpaceShader, u"tkOw3DTextureSpaceShader", ItkOw3DTextureSpaceShader);
TK_OW_SHADER_KIND(tkOwBackgroundShader, u"tkOwBackgroundShader", ItkOwBackgroundShader);

#undef TK_OW_SHADER_KIND
