#pragma once
// LcShdrColEdit: a colour argument shown as a swatch beside its label. A
// click opens the host's colour chooser (the framework's callback
// handler); the chosen colour is written at once, and the parent is told
// when the colour, as packed 8-bit channels, changed.
#include "Api/LcKitAllocated.h"
#include "lisystem.h"

#include "CWidgets/LcMsgMap.h"
#include "SubWidgets/LcShaderResize.h"
#include "Utils/LfColour.h"

#include <QWidget>

class LcStatic;
struct _LtEntity;

class LcShdrColEdit : public QWidget, public LcShaderResize, public LcMsgMap, public LcKitAllocated
{
public:
    explicit LcShdrColEdit(QWidget *parent = nullptr);
    ~LcShdrColEdit() override;

    // 0, or 0x40000102 when the argument is no colour (nothing is made).
    unsigned Initialise(unsigned *nextChildId, _LtEntity *entity, unsigned short argument, int rowHeight,
                        unsigned editorWord, int rowTop, void *font, const char *label = nullptr);
    void Refresh();
    void Layout(int enabled);
    // Opens the chooser as a click does, but writes only a changed colour.
    void ChooseColour();
    void SetHide(int hide) { m_hide = hide; }

    LtColourRef GetColour() const { return m_colour; }
    LcStatic *GetLabel() const { return m_label; }
    QWidget *GetShaderResizeWnd() override { return this; }
    QWidget *Window() override { return this; }
    unsigned LFM_ParentNotify(unsigned kind) override;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    // Asks the chooser; false when it was cancelled.
    bool Choose(double chosen[3]);
    void Write(const double colour[3]);

    LcStatic *m_label = nullptr;
    unsigned m_valueType = 0;
    _LtEntity *m_entity = nullptr;
    unsigned short m_argument = 0;
    int m_rowTop = 0, m_rowHeight = 0;
    void *m_font = nullptr;
    int m_autoLayout = 1;
    LtColourRef m_colour = 0;
    int m_hide = 0;
};
