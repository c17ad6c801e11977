#pragma once
// LcOmDrawingOpts: the options page of a vector of typed properties
// (template 13040), most often a plug-in's parameters. Its controls are made
// when the page opens, one labelled row per property of a known type
// (number, integer, boolean, text, time, length, angle, enumerated name),
// inside a container over the area control 13102. Rows that fit are centred
// vertically; rows that do not get a scroll bar whose range is the height of
// the rows, and the container moves under it.
//
// A page made over a plug-in reads the plug-in's parameters into a vector of
// its own and hands them back on OK; a parameter the plug-in reports as
// disabled is shown disabled with the plug-in's value and never taken from
// its control. A page made over a vector edits that vector in place.

#include <QPointer>
#include <QScrollBar>
#include <QString>

#include <memory>
#include <vector>

#include "options/LcOmPropertyPage.h"

class LcOaData;
class LcOaPropertyVector;
class LcOpGlobalProps;
class LcOpPlugin;

class LcOmDrawingOpts : public LcOmPropertyPage
{
public:
    static const LcOmPageClass kClass;
    const LcOmPageClass *GetRuntimeClass() const override { return &kClass; }

    enum
    {
        eTEMPLATE = 13040,
        eIDC_AREA = 13102,
        eIDC_DEFAULTS = 13090,
        eIDC_CUSTOM = 13296,
        eIDC_SCROLL = 4998,
        eIDC_CONTAINER = 4999,
        // The value control of property i is eIDC_FIRST_VALUE + i.
        eIDC_FIRST_VALUE = 5000,
        eIDC_LABEL = 65535
    };
    // The text after a length's or an angle's label, holding its unit.
    static constexpr unsigned kUnitLabelString = 13263;
    // The message of an integer row whose text is no integer.
    static constexpr unsigned kIntegerMessageString = 61712;
    // The rows a drop-down list shows at once.
    static constexpr int kDroppedRows = 5;
    // The area of the properties on the page, in pixels.
    static constexpr int kAreaLeft = 7;
    static constexpr int kAreaTop = 7;
    static constexpr int kAreaWidth = 360;
    static constexpr int kAreaHeight = 250;

    // Made by name: an empty vector of its own, no plug-in.
    LcOmDrawingOpts();
    // The plug-in's parameters under its display name; defaults and globals
    // are borrowed and may be null.
    LcOmDrawingOpts(LcOpPlugin *plugin, const LcOaPropertyVector *defaults, const LcOpGlobalProps *globals);
    // The host's vector, edited in place under the title.
    LcOmDrawingOpts(const unsigned short *title, LcOaPropertyVector *values,
                    const LcOaPropertyVector *defaults, const LcOpGlobalProps *globals);
    ~LcOmDrawingOpts() override;

    // The plug-in's parameter help; 0 without a plug-in.
    int HelpParameters();
    // The platform's confirmation, then the values back to the plug-in.
    void OnOK() override;
    // The values become a copy of the defaults, shown at once.
    void OnDefaults();
    void OnCustom();
    // A scroll request of the bar (QAbstractSlider::SliderAction), with the
    // thumb's position for a thumb move.
    void OnVScroll(int action, int position);

    LcOaPropertyVector *GetValues() const { return m_values; }
    LcOpPlugin *GetPlugin() const { return m_plugin; }
    const QString &GetTitle() const { return m_title; }
    int GetPageHeight() const { return m_page_height; }
    int GetScrollRange() const { return m_scroll_range; }
    int GetScrollPos() const { return m_scroll_pos; }
    QScrollBar *GetScrollBar() const { return m_scroll_bar; }
    QWidget *GetContainer() const { return m_container; }

protected:
    void CreateControls() override;
    int OnInitDialog() override;
    void DoDataExchange(LcOmDataExchange *exchange) override;

private:
    void BuildRows();
    int RowHeight(int type) const;
    int ToggleHeight() const;
    int EditHeight() const;
    int VerticalSpacing() const;
    void ExchangeProperty(LcOmDataExchange *exchange, int index);
    void ScrollTo(int position);

    LcOpPlugin *m_plugin = nullptr;
    const LcOaPropertyVector *m_defaults = nullptr;
    LcOaPropertyVector *m_values = nullptr;
    std::unique_ptr<LcOaPropertyVector> m_owned_values;
    QPointer<QWidget> m_container;
    QPointer<QScrollBar> m_scroll_bar;
    int m_page_height = 0;
    int m_scroll_range = 0;
    int m_scroll_pos = 0;
    std::vector<QPointer<QWidget>> m_controls;
    std::vector<QPointer<QWidget>> m_labels;
    // The text each number row was last loaded with.
    std::vector<QString> m_shown_texts;
    const LcOpGlobalProps *m_globals = nullptr;
    QString m_title;
};
