// The dialog step of the rendered image export, apart from the kit's
// headers (the driver's record has a member that Qt's keywords would take).
#include "export/ReZodImageExportPlugin.h"
#include "export/ZurenderImageExportDialog.h"

int ReZodImageExportPlugin::IDialog(unsigned, LcOpState *)
{
    // The viewer's size is the session view's, which follows the viewer.
    int viewWidth = 0, viewHeight = 0;
    GetViewSize(&viewWidth, &viewHeight);
    ZurenderImageExportDialog dialog(viewWidth, viewHeight, m_file_name, m_settings.GetWidth(),
                                     m_settings.GetHeight(), m_format);
    if (dialog.exec() != QDialog::Accepted)
        return 0;
    const ZurenderImageExportChoice &choice = dialog.Choice();
    TakeDialogChoice(choice.GetFileName(), choice.GetFormat(), choice.GetWidth(), choice.GetHeight());
    return 1;
}
