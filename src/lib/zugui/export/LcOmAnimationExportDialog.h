#pragma once
// LcOmAnimationExportDialog: the modal dialog of the animation export's
// settings: the animation source, the renderer and the movie format (with
// its options button when the format has options), the frame rate (1 to
// 10000, with its spin arrows from 1 to 200), the size selection, width,
// height and the anti-aliasing level.
//
// The lists show the plug-in database's animation-sequence factories and
// view-renderer factories by display name and its animation formats by
// format name, in the database's order, each selecting the plug-in the
// settings name and else its first entry. A renderer without anti-aliasing
// disables the level; its largest picture limits width and height, which
// pass through an LcOmImageSizeTool as in the image export. OK stores the
// choices only when the source can make a sequence for the state; otherwise
// the source's reason is shown and the dialog stays open.

#include "export/LcOmExportDialog.h"

class LcOmAnimationExportPlugin;
class LcOpAnimSequenceFactoryPlugin;
class LcOpAnimationFormatPlugin;
class LcOpState;
class LcOpViewRendererFactoryPlugin;

class LcOmAnimationExportDialog : public LcOmExportDialog
{
public:
    enum Control
    {
        eIDOK = 1,
        eIDCANCEL = 2,
        eWidthEdit = 13165,
        eHeightEdit = 13229,
        eSourceCombo = 13438,
        eRendererCombo = 13439,
        eFormatCombo = 13442,
        eOptionsButton = 13443,
        eSizeCombo = 13445,
        eAntiAliasCombo = 13446,
        eFpsEdit = 13447,
        eFpsSpin = 13448
    };
    static constexpr unsigned kTemplate = 13161;

    LcOmAnimationExportDialog(LcOpState *state, LcOmAnimationExportPlugin *plugin, QWidget *parent = nullptr);

    void OnInitDialog() override;
    void OnFormatSelect();
    void OnRendererSelect();
    void OnOptions();
    // 1 when the choices were stored and the dialog closed.
    int OnOK();

private:
    LcOpAnimSequenceFactoryPlugin *SelectedSource() const;
    LcOpViewRendererFactoryPlugin *SelectedRenderer() const;
    LcOpAnimationFormatPlugin *SelectedFormat() const;

    LcOmAnimationExportPlugin *m_plugin;
};
