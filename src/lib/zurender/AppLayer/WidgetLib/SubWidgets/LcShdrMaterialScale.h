#pragma once
// LcShdrMaterialScale: the thumb wheel applied to a material's scale (an
// entity variable of the material, not a shader argument), with the label
// "scale" and a value box.
#include "SubWidgets/LcShdrThumbEdit.h"

class LcShdrMaterialScale : public LcShdrThumbEdit
{
public:
    // The material's scale variable.
    static constexpr LtNat32 kScaleVariable = 0x308002;

    explicit LcShdrMaterialScale(int liveUpdate, QWidget *parent = nullptr);

    LcEdit *Initialise(unsigned *nextChildId, _LtEntity *material, int rowHeight, unsigned editorWord,
                       int rowTop, void *font);
    // The scale, or 0.00001 when it cannot be read.
    unsigned LoadValue() override;
    void ApplyValue(int dragging) override;
};
