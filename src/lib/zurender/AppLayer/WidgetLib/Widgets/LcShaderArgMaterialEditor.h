#pragma once
// LcShaderArgMaterialEditor: the window of widget type 68, one column of
// arguments of a material's four shaders and of its texture space, in the
// order colour, transparency, displacement, reflectance, texture space.
// In basic mode it shows a small fixed choice (the colour's strings and
// first two colours, the reflectance's first specular, mirror and
// refraction arguments, the transparency's coverage) with captions of its
// own. A material that wants a texture space and has none is shown with a
// default "st layout" the editor makes; the first change to it links it
// into the material.
#include "Widgets/LcShaderArgEditor.h"

class LcShdrMaterialScale;

class LcShaderArgMaterialEditor : public LcShaderArgEditor
{
public:
    static constexpr unsigned long long kBasicTexSpBit = 1ull << 40, kBasicBit = 1ull << 41,
                                        kAutoTexSpBit = 1ull << 42;
    // The material variables: its flags (0x10000 wants a texture space,
    // 0x20000 has a scale).
    static constexpr LtNat32 kMaterialFlags = 0x308003;
    static constexpr unsigned kWantsTextureSpace = 0x10000, kHasScale = 0x20000;
    // The captions of the basic selection.
    static constexpr int kTransparencyCaption = 8626, kSpecularCaption = 8627, kMirrorCaption = 8628;

    explicit LcShaderArgMaterialEditor(QWidget *parent = nullptr);
    ~LcShaderArgMaterialEditor() override;

    void Rebuild() override;

    _LtEntity *Material() const { return m_material; }
    int IsBasic() const { return m_basic; }
    // The texture space the editor made, and whether it stands for the
    // material's own.
    _LtEntity *GeneratedTextureSpace() const { return m_generated; }
    int GeneratedInUse() const { return m_generatedInUse; }
    // The slot shaders found at the last build: colour, reflectance,
    // transparency, displacement, texture space.
    _LtEntity *Slot(int i) const { return m_slots[i]; }
    LcShdrMaterialScale *Scale() const { return m_scale; }

    unsigned LFM_SetEntity(_LtEntity *entity, int flag) override;
    using LcMsgMap::LFM_SetEntity;
    unsigned LFM_ModifyStyle(unsigned long long remove, unsigned long long add) override;
    unsigned LFM_ModifyControl(unsigned id, void *value, int children) override;
    unsigned LFM_EntityChanged(_LtEntity *entity, unsigned flags) override;
    unsigned LFM_GenUserMsg(unsigned id, void *param0, void *param1, void *param2) override;
    unsigned ODTAddLcObjects(_LtEntity *, _LtEntity *, unsigned) override { return 2; }

    static long CreateForWidget(LcWidget *widget, void *parent, const char *name, unsigned styleLow,
                                unsigned styleHigh, unsigned id);

private:
    void FindSlots();
    void ShowShader(int slot, _LtEntity *shader);
    void DestroyGenerated();
    _LtEntity *MakeGenerated();

    _LtEntity *m_material = nullptr;
    _LtEntity *m_last = nullptr;
    _LtEntity *m_slots[5] = {nullptr, nullptr, nullptr, nullptr, nullptr};
    _LtEntity *m_generated = nullptr;
    int m_generatedInUse = 1;
    int m_basic = 0;
    int m_basicTexSp = 1;
    int m_autoTexSp = 1;
    unsigned m_flags = 0;
    LcShdrMaterialScale *m_scale = nullptr;
};
