// Dock bars over a dialog template built in code.

#include "bars/LcOmResizableDialogBar.h"

#include <QMainWindow>
#include <string>

// Makes the dock bar first, then has the subclass build its controls in the client, and takes the
// starting, minimum and layout sizes from the template size it answers. The numeric Create turns
// its id into a name, 120 becoming "#120", and goes on through the named one.
LcOmResizableDialogBar::LcOmResizableDialogBar() = default;
LcOmResizableDialogBar::~LcOmResizableDialogBar() = default;

int LcOmResizableDialogBar::Create(QMainWindow *parent, unsigned templateId, int hasGripper, int captioned,
                                   unsigned style, unsigned id)
{
    m_nHelpId = templateId;
    std::string name = "#" + std::to_string(templateId);
    return Create(parent, name.c_str(), hasGripper, captioned, style, id);
}

int LcOmResizableDialogBar::Create(QMainWindow *parent, const char *templateName, int hasGripper,
                                   int captioned, unsigned style, unsigned id)
{
    if (!parent)
        return 0;
    m_barStyle = (style & 0xFFFFu) | (style & kStyleKeptBit) | kBorder3D;
    if (!LcOmResizableControlBar::Create("", parent, QSize(), hasGripper, captioned, id, style))
        return 0;
    m_templateSize = BuildTemplate(GetClient(), templateName);
    if (m_templateSize.isEmpty())
        return 0;
    // The bar asks for no size of its own: it starts at its template's.
    const QSize initial = m_templateSize;
    m_szHorz = m_szVert = m_szFloat = initial;
    m_szMinHorz = m_szMinVert = m_szMinFloat = m_templateSize;
    // The layout's reference size is set before the client is resized, so a layout set off by that
    // resize already measures from the template.
    GetResizer().SetInitialSize(m_templateSize);
    GetClient()->resize(initial);
    return 1;
}
