#pragma once
// LcRenderOptionsStyle: the panel behind widget type 89. It shows the
// render style of the current session view in a shader editor. A view
// without a style of its own gets a private "Style" made by the panel,
// which the view receives only once an edit has made it differ from the
// plain default, and loses again when it is set back to plain. A private
// style the view never received is destroyed when the panel lets go of it.
#include "Dialogs/LcDialog.h"

class LcWidget;
class LcWidgetCWndContainer;
class LcWidgetShaderEditor;

class LcRenderOptionsStyle : public LcDialog
{
public:
    static constexpr unsigned kTemplate = 638;
    // The placeholder whose room the container and its editor take.
    static constexpr unsigned kPlaceholder = 50000;

    explicit LcRenderOptionsStyle(QWidget *parent = nullptr);
    ~LcRenderOptionsStyle() override;

    static long CreateForWidget(LcWidget *widget, void *parent, const char *title, unsigned styleLow,
                                unsigned styleHigh, unsigned number);

    // Takes the current session view, makes the container and the editor
    // and shows the view's style: 1, or 0 when a part cannot be made.
    int Init();
    // Shows the session view's style again (see the class comment).
    void AttachStyle();

    // Whether a style is plain: null, without a readable shader index, or
    // holding the index of the plain default.
    static bool IsPlain(_LtEntity *style);

    _LtEntity *SessionView() const { return m_sessionView; }
    _LtEntity *Style() const { return m_style; }
    bool OwnsStyle() const { return m_owned != 0; }
    bool Attached() const { return m_attached != 0; }
    LcWidgetShaderEditor *Editor() const { return m_editor; }
    LcWidgetCWndContainer *Container() const { return m_container; }

    unsigned LFM_ModifyStyle(unsigned long long remove, unsigned long long add) override;
    unsigned LFM_SetSessionView(_LtEntity *view, int flag) override;
    unsigned LFM_SetFont(void *font) override;
    unsigned LFM_ExchangeEntity(_LtEntity *oldEntity, _LtEntity *newEntity, unsigned flags) override;
    unsigned LFM_EntityChanged(_LtEntity *entity, unsigned flags) override;
    unsigned LFM_ParentNotify(unsigned kind) override;
    // The size of the panel's place for the editor (control 50000): the
    // editor's rows under its shader choice.
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    unsigned Layout();

    _LtEntity *m_sessionView = nullptr;
    _LtEntity *m_style = nullptr;
    int m_owned = 0;
    int m_attached = 0;
    int m_sizing = 0;
    QWidget *m_placeholder = nullptr;
    LcWidgetShaderEditor *m_editor = nullptr;
    LcWidgetCWndContainer *m_container = nullptr;
};
