// The main frame's part in a collaboration: the join, drive and refresh
// commands, and following the driver (the message pane names the driver and
// only the driver steers).
#include "frame/LcOmFrame.h"

#include "app/LcOmApp.h"
#include "collab/LcOmCollabBar.h"
#include "dialog/LcOmWin32LocaleText.h"
#include "string/LcUWideStringBuffer.h"
#include "text/LcOmWin32BasicString.h"

// The collaboration commands go to the collaboration bar, the frame's only
// way to its collaborator.
int LcOmFrame::OnCollabCmd(unsigned id)
{
    auto *bar = dynamic_cast<LcOmCollabBar *>(m_bars[eBAR_COLLAB]);
    switch (id) {
    case kCmdCollabJoin:
        if (bar)
            bar->ToggleCollaborating();
        return 1;
    case kCmdCollabDrive:
        if (bar)
            bar->ToggleDriver();
        return 1;
    case kCmdCollabRefresh:
        if (bar)
            bar->Refresh();
        return 1;
    default:
        return 0;
    }
}

int LcOmFrame::OnUpdateCollabCmd(LcOmCmdUI *cmdUI)
{
    auto *bar = dynamic_cast<LcOmCollabBar *>(m_bars[eBAR_COLLAB]);
    const int collaborating = bar ? bar->Collaborating() : 0;
    const int live = bar && collaborating && bar->CanCollaborate();
    switch (cmdUI->GetID()) {
    case kCmdCollabJoin:
        cmdUI->Enable(bar && bar->CollaborationPossible());
        cmdUI->SetCheck(collaborating);
        break;
    case kCmdCollabDrive:
        cmdUI->Enable(live);
        cmdUI->SetCheck(bar ? bar->Driving() : 0);
        UpdateFollowing(bar, collaborating);
        break;
    case kCmdCollabRefresh:
        cmdUI->Enable(live);
        break;
    default:
        return 0;
    }
    return 1;
}

// With the drive command's state: while collaborating without driving the
// message pane names the driver (or says nobody drives), and every window
// but the collaboration bar is enabled exactly when this participant is not
// collaborating or drives, so only the driver steers the shared view.
void LcOmFrame::UpdateFollowing(LcOmCollabBar *bar, int collaborating)
{
    const int driving = bar && collaborating ? bar->Driving() : 0;
    if (collaborating && !driving) {
        LcUWideStringBuffer driver;
        const int known = bar->GetDriver(&driver);
        LcUWideStringBuffer text;
        if (known) {
            LcUWideStringBuffer format;
            LcOmWin32BasicString::LoadResString(kIdsFollowing, &format);
            const unsigned short *shipped = reinterpret_cast<const unsigned short *>(u"Following %s");
            text.Format(LcOmWin32LocaleText::IsCompatible(format.GetString(), shipped) ? format.GetString()
                                                                                       : shipped,
                        driver.GetString());
        } else if (!LcOmWin32BasicString::LoadResString(kIdsNoDriver, &text)) {
            text = reinterpret_cast<const unsigned short *>(u"Nobody drives");
        }
        SetStatusPaneText(ePANE_MESSAGE,
                          QString::fromUtf16(reinterpret_cast<const char16_t *>(text.GetString())));
        m_follower_text = true;
    } else if (m_follower_text) {
        // A driver, or a participant who left, follows nobody.
        SetStatusPaneText(ePANE_MESSAGE, QString());
        m_follower_text = false;
    }
    const int enabled = !collaborating || driving ? 1 : 0;
    if (bar && enabled != m_ui_enabled) {
        LcOmApp::EnableAllBut(bar, enabled);
        m_ui_enabled = enabled;
    }
}
