#pragma once
// LcOmImageExportDialog: the modal dialog of the image export's settings:
// the image format (with its options button when the format has options),
// the size selection (free, the view's aspect kept, the view's size), width,
// height and the anti-aliasing level.
//
// Width and height pass through an LcOmImageSizeTool limited to the
// renderer factory's largest picture, so a typed side that the aspect or the
// limit changes is shown corrected when its edit loses the focus. The size
// selection is stored ("Size") as soon as it is chosen; OK hands the format,
// size and anti-aliasing index to the export's settings.

#include "export/LcOmExportDialog.h"

class LcOmImageExportPlugin;
class LcOpImageFormatPlugin;
class LcOpState;

class LcOmImageExportDialog : public LcOmExportDialog
{
public:
    enum Control
    {
        eIDOK = 1,
        eIDCANCEL = 2,
        eOptionsButton = 13443,
        eFormatCombo = 13450,
        eSizeCombo = 13451,
        eAntiAliasCombo = 13452,
        eWidthEdit = 13453,
        eHeightEdit = 13454
    };
    static constexpr unsigned kTemplate = 13162;

    LcOmImageExportDialog(LcOpState *state, LcOmImageExportPlugin *plugin, QWidget *parent = nullptr);

    void OnInitDialog() override;
    void OnFormatSelect();
    void OnOptions();
    void OnOK();

private:
    LcOpImageFormatPlugin *SelectedFormat() const;

    LcOmImageExportPlugin *m_plugin;
};
