/*
 * Edits the scale of a material with a thumb wheel and a value box, reusing the wheel's base class
 * but replacing its reading and writing. LoadValue and ApplyValue go to an entity variable instead
 * of a shader argument, so the argument number and link fields are bound as 0. Initialise must
 * bind first, because the box is built from the value and type that loading sets.
 */
#include "SubWidgets/LcShdrMaterialScale.h"

#include "Api/LcApplication.h"
#include "Misc/LcStatic.h"
#include "SubWidgets/LcEdit.h"
#include "SubWidgets/LfArgControl.h"
#include "Utils/LfTexts.h"
#include "lisesman.h"

#include <cmath>
#include <string>

LcShdrMaterialScale::LcShdrMaterialScale(int liveUpdate, QWidget *parent)
    : LcShdrThumbEdit(liveUpdate, parent)
{}

LcEdit *LcShdrMaterialScale::Initialise(unsigned *nextChildId, _LtEntity *material, int rowHeight,
                                        unsigned editorWord, int rowTop, void *font)
{
    (void)editorWord;
    Bind(material, 0, 0, 0);
    m_rowTop = rowTop;
    m_rowHeight = rowHeight;
    InitialiseWheel(false);
    QWidget *parent = parentWidget();
    std::string label;
    LfGetNotifyResourceString(8622, label);
    m_label = LfArgMakeLabel(parent, 0, label.c_str(), font, nextChildId);
    m_box = new LcEdit(this, m_valueType, m_currentValue, m_minimum, m_maximum, parent);
    LfArgNameChild(m_box, nextChildId);
    if (font)
        m_box->setFont(*static_cast<const QFont *>(font));
    m_box->show();
    if (auto *tip = dynamic_cast<LcToolTip *>(parent); tip && tip->ToolTipExists())
        tip->ToolTipAddTool(m_box, LfGetWidgetHelpString(68, 50000));
    if (m_autoLayout)
        Layout(1);
    repaint();
    return m_box;
}

unsigned LcShdrMaterialScale::LoadValue()
{
    // The type is set even when the reading fails, so the box is always built for a real number.
    m_valueType = 4;
    LtData scale{};
    const bool read = m_entity && !(LiEntityGetVariable(m_entity, kScaleVariable, &scale) & 2) &&
                      (scale.type == 3 || scale.type == 4) && std::isfinite(scale.value.d);
    m_currentValue = read ? scale.value.d : 0.00001;
    m_shownValue = m_currentValue;
    return 0;
}

void LcShdrMaterialScale::ApplyValue(int dragging)
{
    if (!m_box)
        return;
    const double v = m_box->GetValue();
    // An unchanged value is skipped, except at the end of a pending drag. After dragging to 2.5,
    // the release brings 2.5 again with dragging 0; it must pass so that the parent hears the
    // final message.
    if (v == m_shownValue && (dragging || !m_pending))
        return;
    if (!std::isfinite(v))
        return;
    m_shownValue = m_currentValue = v;
    m_pending = 1;
    if (LcApplication *app = LfApp())
        app->RenderCancel();
    const LtData scale = RlDataReal(v, 4);
    LiEntitySetVariable(m_entity, kScaleVariable, &scale);
    SendChanged(dragging);
}
