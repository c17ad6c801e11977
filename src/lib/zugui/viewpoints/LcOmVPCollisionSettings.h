#pragma once
// LcOmVPCollisionSettings: the modal dialog that edits a viewer record's
// collision, gravity, crouching, size, eye height, camera and avatar
// settings. Its controls are bound by a viewer settings panel; the dialog
// gives them their window, the units, the defaults and the OK, Cancel and
// Defaults buttons. The record is written on OK only.
//
// Defaults shows, in mode 0, the global default viewer (kept in metres)
// scaled to the model's unit; in any other mode the second viewer given.
//
// GUI thread only.

#include <QDialog>
#include <memory>

#include "options/LcOpGlobalProps.h"
#include "unit/LcOaUnit.h"

class LcNvViewer;
class LcOaAvatarSet;
class LcOmViewerSettingsPanel;
class LcOpState;

class LcOmVPCollisionSettings : public QDialog
{
public:
    enum
    {
        eTEMPLATE = 13155
    };
    // The title in a mode other than 0.
    static constexpr unsigned kSecondViewerTitle = 13288;

    explicit LcOmVPCollisionSettings(QWidget *parent = nullptr);
    ~LcOmVPCollisionSettings() override;

    // Runs the dialog over viewer; nothing without a state. The viewer has
    // been written when the user confirmed.
    static void RunModalDlg(LcOpState *state, LcNvViewer *viewer, const LcOaAvatarSet *avatars, int mode,
                            LcNvViewer *second);

    void Init(LcNvViewer *viewer, LcOaUnit::Linear linearUnit, const LcOpGlobalProps &props,
              const LcOaAvatarSet *avatars, int mode, LcNvViewer *second);

    // Creates the panel and shows the viewer; 1. Showing the dialog calls it
    // once.
    int OnInitDialog();
    void OnOK();
    void OnCancel();
    // The third-person controls follow their check box.
    void OnThirdPerson();
    void OnDefaults();

    LcOmViewerSettingsPanel *GetPanel() const { return m_panel.get(); }

protected:
    void showEvent(QShowEvent *event) override;
    void reject() override { OnCancel(); }

private:
    void Build();

    std::unique_ptr<LcOmViewerSettingsPanel> m_panel;
    LcNvViewer *m_viewer = nullptr;
    LcOpGlobalProps m_props;
    LcOaUnit::Linear m_linear_unit = LcOaUnit::eMETRES;
    const LcOaAvatarSet *m_avatars = nullptr;
    int m_mode = 0;
    LcNvViewer *m_second = nullptr;
    int m_initialised = 0;
};
