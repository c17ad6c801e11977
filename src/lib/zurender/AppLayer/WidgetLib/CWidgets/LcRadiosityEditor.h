#pragma once
// LcRadiosityEditor: the window of widget type 80, a container holding one
// radiosity refinement dialog (type 81) that fills it, under the
// framework's radiosity bar (compute again, the view's radiosity switch,
// its meshes shown).
#include "CWidgets/LcCWndContainer.h"

class LcWidgetRadiosityEditorBasic;

class LcRadiosityEditor : public LcCWndContainer
{
public:
    static constexpr unsigned long long kContainerStyle = 0x10261;

    explicit LcRadiosityEditor(QWidget *parent = nullptr);
    ~LcRadiosityEditor() override;

    // Creates the held dialog: 0 when it cannot be made.
    int Create();
    static long CreateForWidget(LcWidget *widget, void *parent, const char *title, unsigned styleLow,
                                unsigned styleHigh, unsigned number);
    LcWidgetRadiosityEditorBasic *Held() const { return m_held; }

private:
    LcWidgetRadiosityEditorBasic *m_held = nullptr;
};
