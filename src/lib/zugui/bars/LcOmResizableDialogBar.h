#pragma once
// LcOmResizableDialogBar: a dock bar whose contents are a dialog template.
//
// Templates are built in code: a subclass creates the template's controls in
// the client in BuildTemplate and answers the template's size. The bar's
// three sizes start at the larger of that size and the size it was asked
// for, and never go below the template size; the controls are laid out
// against the template size.

#include "bars/LcOmResizableControlBar.h"

class LcOmResizableDialogBar : public LcOmResizableControlBar
{
public:
    // Added to a nonzero help id by the help hit test.
    static constexpr unsigned kHelpIdBase = 0x20000;
    // The style bits the bar keeps: the low 16 and this one; the
    // three-dimensional border bit is always set.
    static constexpr unsigned kStyleKeptBit = 0x400000;
    static constexpr unsigned kBorder3D = 0x80;

    LcOmResizableDialogBar();
    ~LcOmResizableDialogBar() override;

    using LcOmResizableControlBar::Create;
    // 1 on success; 0 without a parent or when the template builds nothing.
    int Create(QMainWindow *parent, const char *templateName, int hasGripper, int captioned, unsigned style,
               unsigned id);
    // Records the template id as the help id.
    int Create(QMainWindow *parent, unsigned templateId, int hasGripper, int captioned, unsigned style,
               unsigned id);

    // The help id the bar answers for context help (0 without a help id).
    unsigned OnHelpHitTest() const { return m_nHelpId ? m_nHelpId + kHelpIdBase : 0; }
    unsigned GetBarStyle() const { return m_barStyle; }
    QSize GetTemplateSize() const { return m_templateSize; }

protected:
    // Creates the template's controls in client; answers the template's size
    // (empty: no template).
    virtual QSize BuildTemplate(QWidget *client, const char *templateName) = 0;

private:
    unsigned m_nHelpId = 0;
    unsigned m_barStyle = 0;
    QSize m_templateSize;
};
