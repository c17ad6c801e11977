#pragma once
// LcStudioDialog: what the dialogs that edit one kit light studio share.
// It keeps the studio (taken from the entity the framework sets, or from
// the session variable that names it when entities are exchanged), reads
// and writes the studio's flags, shows and writes its shadow resolution
// on a row of three checkable buttons, and refreshes on the framework's
// messages. A change the dialog made itself is not refreshed again when
// the kit reports it back.
#include "Dialogs/LcDialog.h"

class LcWidget;
class QLabel;
class QPushButton;
struct _LtEntity;

class LcStudioDialog : public LcDialog
{
public:
    // Kit values of a light studio.
    static constexpr unsigned kFlagsVariable = 0x60C001, kResolutionVariable = 0x608004;
    static constexpr unsigned kResolutionChosen = 4, kFixedStudio = 0x10;
    // Messages to the parent.
    static constexpr unsigned kStudioChangedMsg = 0xC0009, kChangeMsg = 0xC0004;
    static constexpr unsigned kStudioChanged = 0x400, kFixedChanged = 0x420;

    ~LcStudioDialog() override;

    virtual void Init() = 0;
    virtual void Refresh() = 0;
    // The resolution button of the control id was clicked.
    virtual void OnResolution(unsigned id) = 0;
    _LtEntity *GetStudio() const { return m_studio; }

    unsigned LFM_SetActive(int active, int refresh) override;
    unsigned LFM_SetEntity(_LtEntity *entity, int refresh) override;
    unsigned LFM_SetFont(void *font) override;
    unsigned LFM_ExchangeEntity(_LtEntity *oldEntity, _LtEntity *newEntity, unsigned variable) override;
    unsigned LFM_EntityChanged(_LtEntity *entity, unsigned flags) override;

protected:
    // A flag write with these bits sets or clears the named bits; any other
    // value replaces the flags.
    static constexpr unsigned kSetBits = 0x40000000, kClearBits = 0x80000000;

    explicit LcStudioDialog(QWidget *parent);

    // The create routine's work: a dialog from make on the template under
    // parent, titled, initialised and given to the widget. 0, 0x40000002
    // without a widget or when the dialog cannot be created, 0x40000006
    // out of memory.
    static long CreateIn(LcWidget *widget, void *parent, const char *title, unsigned dialogTemplate,
                         LcStudioDialog *(*make)());
    // Stops the kit's rendering before the studio changes.
    static void CancelRender();

    bool ReadFlags(unsigned *flags) const;
    void WriteFlags(unsigned value);
    // Marks a resolution chosen and writes it (256, 512 or 1024).
    void WriteResolution(unsigned pixels);
    // Makes the resolution row (m_buttonRow) with a button per control id,
    // each clicked into OnResolution.
    void MakeResolutionRow(const unsigned (&ids)[3]);
    // Checks the button of the studio's resolution, without a command.
    void ShowResolution();
    // Enables or disables the resolution group, row and buttons.
    void EnableResolution(bool on);

    _LtEntity *m_studio = nullptr;
    unsigned m_variable = 0;
    int m_active = 0;
    int m_ownChange = 0;
    int m_buttonUpdate = 0;

    QLabel *m_resolutionGroup = nullptr;
    QWidget *m_buttonRow = nullptr;
    QPushButton *m_resolution[3] = {};
};
