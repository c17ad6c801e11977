#pragma once
// LcShdrShdrEdit: an argument whose value is another shader (a texture's
// colour shader, a light's sub-shader): a label, a frame and a button
// captioned with the sub-shader's name. The button lets the user edit the
// sub-shader (making a default one of the argument's class when there is
// none) or choose another; a shader dropped on the button becomes the
// value when its kind suits the argument.
#include "Api/LcKitAllocated.h"
#include "CWidgets/LcMsgMap.h"
#include "Misc/LcStatic.h"
#include "Widgets/LcWidgetDropZone.h"
#include "lisystem.h"

#include <QPushButton>

class LcShdrShdrEdit;
struct _LtEntity;

// The drop zone over the button.
class LcShdrShdrDZH : public LcWidgetDropZone
{
public:
    explicit LcShdrShdrDZH(LcShdrShdrEdit *owner) : m_owner(owner) {}
    // The entity kind the zone takes (19 backgrounds, 7 lights, 4 shaders).
    void SetAcceptedKind(unsigned kind) { m_kind = kind; }
    unsigned AcceptedKind() const { return m_kind; }
    // A dropped entity of the accepted kind becomes the argument's value;
    // others are refused (2).
    unsigned DZHDropEntity(_LtEntity *parent, _LtEntity *entity, unsigned effect) override;

private:
    LcShdrShdrEdit *m_owner;
    unsigned m_kind = 4;
};

class LcShdrShdrButt : public QPushButton, public LcMsgMap, public LcKitAllocated
{
public:
    static constexpr unsigned kEditMessage = 0xC00FC;

    LcShdrShdrButt(LcShdrShdrEdit *owner, void *font, QWidget *parent);
    ~LcShdrShdrButt() override;

    // Makes the drop zone for the class (once).
    void SetupDropZone(unsigned shaderClass);
    LcShdrShdrDZH *DropZone() const { return m_zone; }
    unsigned ShaderClass() const { return m_class; }
    void SetShaderClass(unsigned shaderClass) { m_class = shaderClass; }
    void SetListMode(int on) { m_listMode = on; }
    QWidget *Window() override { return this; }
    unsigned LFM_GenUserMsg(unsigned id, void *param0, void *param1, void *param2) override;

    // The entity kind a class's drop zone takes.
    static unsigned KindOf(unsigned shaderClass);
    // The name of the default shader made for a class.
    static const char *DefaultShaderName(unsigned shaderClass);

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    LcShdrShdrEdit *m_owner;
    unsigned m_class = 0;
    LcShdrShdrDZH *m_zone = nullptr;
    bool m_zoneMade = false;
    int m_listMode = 0;
};

class LcShdrShdrEdit : public LcStatic, public LcMsgMap, public LcKitAllocated
{
public:
    static constexpr unsigned kNotAShader = 0x40000002;
    // The button's captions without and with a sub-shader.
    static constexpr int kNoShaderCaption = 8601, kShaderCaption = 8602;

    explicit LcShdrShdrEdit(QWidget *parent = nullptr);
    ~LcShdrShdrEdit() override;

    unsigned Initialise(unsigned *nextChildId, _LtEntity *entity, unsigned short argument, int rowHeight,
                        unsigned editorWord, int rowTop, void *font);
    void Refresh();
    void Layout(int enabled);
    // Makes entity the argument's value and tells the editor.
    void SetShader(_LtEntity *shader);
    void SetListMode(int on);

    _LtEntity *SubShader() const { return m_subShader; }
    LcShdrShdrButt *Button() const { return m_button; }
    LcStatic *GetLabel() const { return m_label; }
    QWidget *Window() override { return this; }
    unsigned LFM_ParentNotify(unsigned kind) override;

protected:
    bool event(QEvent *event) override;

private:
    void Caption();

    LcStatic *m_label = nullptr;
    LcShdrShdrButt *m_button = nullptr;
    _LtEntity *m_subShader = nullptr;
    _LtEntity *m_entity = nullptr;
    unsigned short m_argument = 0;
    int m_rowTop = 0, m_rowHeight = 0;
    int m_autoLayout = 1;
};
