// The dialog step of the rendered image export, apart from the kit's
// headers (the driver's record has a member that Qt's keywords would take).
#include "export/ReZodImageExportPlugin.h"
#include "export/ZurenderExportFormats.h"
#include "export/ZurenderImageExportDialog.h"

#include "CWidgets/LcCustomiseQTVR.h"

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
    // An object movie's camera grid is the kit's to keep: the user edits it
    // here, and a cancel there cancels the export.
    if (choice.GetFormat() == ZurenderExportFormats::eOBJECT_MOVIE &&
        LcCustomiseQTVR::RunOnKitControls(nullptr, nullptr) != QDialog::Accepted)
        return 0;
    return 1;
}
