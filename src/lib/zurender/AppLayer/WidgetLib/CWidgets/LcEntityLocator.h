#pragma once
// LcEntityLocator: the numeric light locator behind widget type 90. It
// shows the current kit light's position and target as two groups of three
// coordinates, each with an edit and a drag thumb, and writes every change
// to the light at once (then tells the parent, 0xC0004). A group whose
// variable the light lacks is disabled; the other stays usable. A typed or
// dragged coordinate is rounded to three significant digits, the others
// keep their exact values.
#include "Dialogs/LcDialog.h"
#include "Widgets/LcLocatorFields.h"

class QGroupBox;
class QLabel;
class LcWidget;

class LcEntityLocator : public LcDialog
{
public:
    static constexpr unsigned kTemplate = 656;
    enum : unsigned
    {
        kPositionGroup = 50006,
        kTargetGroup = 50014,
        kFontReference = 50039
    };
    static constexpr unsigned kEditIds[6] = {50008, 50010, 50012, 50016, 50018, 50020};
    static constexpr unsigned kLabelIds[6] = {50007, 50009, 50011, 50015, 50017, 50019};
    static constexpr unsigned kThumbIds[6] = {50023, 50024, 50025, 50026, 50027, 50028};

    explicit LcEntityLocator(QWidget *parent = nullptr);
    ~LcEntityLocator() override;

    static long CreateForWidget(LcWidget *widget, void *parent, const char *title, unsigned styleLow,
                                unsigned styleHigh, unsigned number);

    // Adds the framework style, makes the thumbs and takes the session's
    // current light: 1.
    int OnInitDialog();
    // Writes the fields to the light (toLight) or reads them from it; the
    // kit statuses, 0 without a light.
    LtStatus ReadWriteLight(int toLight);
    void EnableLocatorControls();
    void OnCoordinateKillFocus();
    void LayoutLocatorControls();

    _LtEntity *Light() const { return m_light; }
    const LcLocatorFields &Fields() const { return m_fields; }
    LcLocatorFields &Fields() { return m_fields; }
    bool IsReady() const { return m_ready != 0; }

    using LcMsgMap::LFM_SetEntity;
    unsigned LFM_SetEntity(_LtEntity *entity, int flag) override;
    unsigned LFM_Notify(_LtEntity *entity, unsigned id, void *text, char *args) override;
    unsigned LFM_ParentNotify(unsigned kind) override;
    unsigned LFM_GenUserMsg(unsigned id, void *param0, void *param1, void *param2) override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    LcLocatorFields m_fields{LcLocatorFields::kExact};
    _LtEntity *m_light = nullptr;
    int m_sizing = 0;
    int m_ready = 1;
    QGroupBox *m_group[2] = {};
    QLabel *m_label[6] = {};
    QWidget *m_fontReference = nullptr;
};
