#pragma once
// ZurenderTextureSpacePage: the bar's texture-space page. For every
// geometry item of the current selection it shows and sets how the item's
// texture space is chosen (its mapping: box, plane, cylinder, sphere or the
// model's own texture coordinates), resets, aligns and fits it, and opens
// the texture-space edit dialog on a single item's plane, cylinder or
// sphere space. Every change is one kernel edit.
//
// A selection whose items have different mappings checks none of the five
// buttons, disables Edit and leaves Align and Fit on. Explicit (the
// model's own coordinates) is offered only when every selected item has
// texture coordinates. The page follows the selection and the module's
// element, except for the element changes its own edits cause.
#include "dialog/LcOmResizablePropertyPage.h"
#include "watcher/LcOpStateWatcher.h"

#include <memory>
#include <vector>

class LcOaExGeometry;
class LcOpState;
class QAbstractButton;
class ZurenderTextureSpaceEditDialog;

class ZurenderTextureSpacePage : public LcOmResizablePropertyPage, public LcOpStateWatcher
{
public:
    static constexpr int kTemplate = 916;
    // The buttons: the five mappings, then Edit, Reset, Align and Fit.
    static constexpr int kBox = 15153, kPlane = 15155, kCylinder = 15156, kSphere = 15154, kExplicit = 15157,
                         kEdit = 15160, kReset = 15161, kAlign = 15162, kFit = 15163;
    // The mapping values.
    enum Mapping
    {
        eBOX = 0,
        ePLANE = 1,
        eCYLINDER = 2,
        eSPHERE = 3,
        eEXPLICIT = 5
    };
    // The module text that titles the page's edits.
    static constexpr int kEditTitle = 31;
    // The state's notifications the page acts on.
    static constexpr unsigned kSelectionBit = 0x40000, kSceneBit = 0x20000;

    explicit ZurenderTextureSpacePage(QWidget *parent = nullptr);
    ~ZurenderTextureSpacePage() override;
    ZurenderTextureSpacePage(const ZurenderTextureSpacePage &) = delete;
    ZurenderTextureSpacePage &operator=(const ZurenderTextureSpacePage &) = delete;

    void AttachState(LcOpState *state);
    // Makes the buttons once: 1.
    int OnInitDialog();

    void Enable(int on);
    void UpdateFromSelection();
    // The commands.
    void OnMapping(int mapping);
    void OnReset();
    void OnAlign();
    void OnFit();
    void OnEdit();

    // The button of the id; null before initialisation or for another id.
    QAbstractButton *Button(int id) const;
    // The mapping of a button id, -1 for another id.
    static int MappingOf(int id);
    static int ButtonOf(int mapping);
    ZurenderTextureSpaceEditDialog *GetEditDialog() const { return m_dialog.get(); }
    // The mapping of a geometry item: its record's, else 5 with texture
    // coordinates and 0 without.
    int MappingOf(const LcOaExGeometry *geometry) const;

    // Watcher.
    void Notify(unsigned parts, Access access) override;
    void NotifyElement(const LcOpElementClass *elementClass, unsigned parts, Access access) override;

private:
    enum Command
    {
        eRESET_COMMAND,
        eALIGN_COMMAND,
        eFIT_COMMAND
    };
    std::vector<const LcOaExGeometry *> SelectedGeometry() const;
    int SelectedPathCount() const;
    int Checked(int id) const;
    void SetChecked(int id, int on);
    void SetEnabled(int id, int on);
    void RunOnRecords(Command command);
    void ShowSelectionInEditDialog();
    void UpdateEditDialog();

    LcOpState *m_state = nullptr;
    QAbstractButton *m_buttons[9] = {};
    int m_pending_enable = 0;
    int m_applying = 0;
    int m_initialised = 0;
    std::unique_ptr<ZurenderTextureSpaceEditDialog> m_dialog;
};
