// The options page of a vector of typed properties.

#include "options/LcOmDrawingOpts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDateTimeEdit>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>

#include <algorithm>
#include <cmath>
#include <cctype>
#include <charconv>

#include "app/LcOmApp.h"
#include "name/LcOaName.h"
#include "options/LcOmDataExchange.h"
#include "options/LcOpGlobalProps.h"
#include "plugin/LcOpPlugin.h"
#include "property/LcOaPropertyVector.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideStringBuffer.h"
#include "text/LcOmString.h"
#include "text/LcOmWin32BasicString.h"
#include "unit/LcOaUnit.h"

namespace
{

// Shows a vector of typed properties as rows of a label and a control, and exchanges their values.
// BuildRows gives the control of property i the id eIDC_FIRST_VALUE + i, and ExchangeProperty
// finds it by that id, so the vector must keep its order and types while the rows exist. The
// values are either the page's own copy of a plug-in's parameters, handed back in OnOK, or a
// caller's vector edited in place. Rows that do not fit are scrolled by moving the widgets inside
// a container.
LcOmPropertyPage *Make()
{
    return new LcOmDrawingOpts;
}

// When the host's resources give no dialog metrics, rows take these from
// the page's font: the border an edit adds around its text, and the gap
// between rows.
constexpr int kFallbackEditBorder = LcOmApp::kEditBorder;
constexpr int kFallbackSpacing = 4;

QString FromWide(const unsigned short *text)
{
    // No length is passed, so the text has to end in a zero; null gives an empty string.
    return text ? QString::fromUtf16(reinterpret_cast<const char16_t *>(text)) : QString();
}

const unsigned short *ToWide(const QString &text)
{
    // The pointer leads into the string's own buffer. With a temporary such as edit->text() it
    // lasts to the end of the full expression, so it may be passed to a call but not kept.
    return reinterpret_cast<const unsigned short *>(text.utf16());
}

QString ResourceText(unsigned id, const char *fallback)
{
    LcUWideStringBuffer text;
    // An empty resource counts as a missing one and gives the fallback.
    if (LcOmWin32BasicString::LoadResString(id, &text) && text.GetLength() > 0)
        return FromWide(text.GetString());
    return QString::fromUtf8(fallback);
}

// The display text of an enumerated name: its override, else none.
bool EnumText(const char *prefix, int index, QString *out)
{
    // False marks the first index without a text, which ends the loop that fills a drop list; out
    // is then left as it was.
    LcUStringBuffer key;
    LcOaName::MakeEnumName(prefix, index, &key);
    LcUWideStringBuffer text;
    if (!LcOaName::GetOverride(key.GetString(), &text))
        return false;
    *out = FromWide(text.GetString());
    return true;
}

// What "%d" reads from the start of text: leading blanks, a sign and at
// least one digit; the rest of the text is ignored. A number outside the
// 32-bit range is refused rather than wrapped.
bool ReadLeadingInt(const QString &text, int *value)
{
    // " +12abc" gives 12 and "12.7" gives 12, while "abc" and "3000000000" are refused.
    const QByteArray bytes = text.toUtf8();
    const char *at = bytes.constData();
    const char *end = at + bytes.size();
    while (at < end && std::isspace(static_cast<unsigned char>(*at)))
        ++at;
    // std::from_chars takes a minus but no plus, so a plus is skipped here. In "+-5" it is left in
    // place, and the text is refused instead of being read as -5.
    if (at < end && *at == '+' && at + 1 < end && *(at + 1) != '-')
        ++at;
    int read = 0;
    const auto result = std::from_chars(at, end, read);
    if (result.ec != std::errc())
        return false;
    *value = read;
    return true;
}

} // namespace

const LcOmPageClass LcOmDrawingOpts::kClass("LcOmDrawingOpts", &LcOmPropertyPage::kClass, Make);

LcOmDrawingOpts::LcOmDrawingOpts() : LcOmPropertyPage(eTEMPLATE)
{
    m_owned_values = std::make_unique<LcOaPropertyVector>();
    m_values = m_owned_values.get();
}

LcOmDrawingOpts::LcOmDrawingOpts(LcOpPlugin *plugin, const LcOaPropertyVector *defaults,
                                 const LcOpGlobalProps *globals)
    : LcOmPropertyPage(eTEMPLATE), m_plugin(plugin), m_defaults(defaults), m_globals(globals)
{
    m_owned_values = std::make_unique<LcOaPropertyVector>();
    m_values = m_owned_values.get();
    if (m_plugin) {
        LcUWideStringBuffer name;
        m_plugin->GetDisplayName(&name);
        m_title = FromWide(name.GetString());
        // The parameters are read into the page's own vector, so edits stay on the page until OnOK
        // passes them on.
        m_plugin->GetParameters(m_values, nullptr);
    }
    setWindowTitle(m_title);
}

LcOmDrawingOpts::LcOmDrawingOpts(const unsigned short *title, LcOaPropertyVector *values,
                                 const LcOaPropertyVector *defaults, const LcOpGlobalProps *globals)
    : LcOmPropertyPage(eTEMPLATE), m_defaults(defaults), m_values(values), m_globals(globals),
      m_title(FromWide(title))
{
    // A vector from the caller is borrowed and must outlive the page. Null is replaced by an empty
    // one of the page's own, so m_values can be used without a test.
    if (!m_values) {
        m_owned_values = std::make_unique<LcOaPropertyVector>();
        m_values = m_owned_values.get();
    }
    setWindowTitle(m_title);
}

LcOmDrawingOpts::~LcOmDrawingOpts() = default;

int LcOmDrawingOpts::HelpParameters()
{
    return m_plugin ? m_plugin->HelpParameters() : 0;
}

void LcOmDrawingOpts::OnOK()
{
    LcOmPropertyPage::OnOK();
    // The plug-in gets the whole vector, after the base class has dealt with OK.
    if (m_plugin)
        m_plugin->SetParameters(*m_values);
}

void LcOmDrawingOpts::OnDefaults()
{
    // The contents are copied, so a caller's vector is changed in place. The defaults must list
    // the same properties in the same order, because the rows are not rebuilt. Without defaults,
    // UpdateData(0) puts the present values back over any unsaved entries.
    if (m_defaults)
        *m_values = *m_defaults;
    UpdateData(0);
}

void LcOmDrawingOpts::OnCustom()
{
    if (m_plugin && m_plugin->HasCustomOption())
        m_plugin->DoCustomOption();
}

void LcOmDrawingOpts::CreateControls()
{
    auto *area = LcOmWithId(new QFrame(this), eIDC_AREA);
    area->setFrameShape(QFrame::StyledPanel);
    area->setGeometry(kAreaLeft, kAreaTop, kAreaWidth, kAreaHeight);
    const int buttonTop = kAreaTop + kAreaHeight + 8;
    auto *defaults = LcOmWithId(new QPushButton(QStringLiteral("&Defaults"), this), eIDC_DEFAULTS);
    defaults->adjustSize();
    defaults->move(kAreaLeft + kAreaWidth - defaults->width(), buttonTop);
    auto *custom = LcOmWithId(new QPushButton(QStringLiteral("&More Options..."), this), eIDC_CUSTOM);
    custom->adjustSize();
    custom->move(kAreaLeft, buttonTop);
    connect(defaults, &QPushButton::clicked, this, [this] { OnDefaults(); });
    connect(custom, &QPushButton::clicked, this, [this] { OnCustom(); });
    // The page may already be on its way to the screen, which does not show
    // children made now.
    for (QWidget *control :
         {static_cast<QWidget *>(area), static_cast<QWidget *>(defaults), static_cast<QWidget *>(custom)})
        control->show();
    setMinimumSize(kAreaLeft * 2 + kAreaWidth, buttonTop + defaults->height() + kAreaTop);
}

int LcOmDrawingOpts::EditHeight() const
{
    const int height = LcOmApp::GetDialogEditHeight(nullptr);
    return height > 0 ? height : QFontMetrics(font()).height() + 2 * kFallbackEditBorder;
}

int LcOmDrawingOpts::ToggleHeight() const
{
    const int text = LcOmApp::GetDialogTextHeight(nullptr);
    // The taller of the toggle and the text is taken, so the label beside a check box has room
    // too. If neither gives a height, the page's font does.
    const int height = std::max(LcOmApp::GetDialogToggleHeight(nullptr), text);
    return height > 0 ? height : QFontMetrics(font()).height();
}

int LcOmDrawingOpts::VerticalSpacing() const
{
    const int spacing = LcOmApp::GetDialogVerticalSpacing(nullptr);
    return spacing > 0 ? spacing : kFallbackSpacing;
}

int LcOmDrawingOpts::RowHeight(int type) const
{
    // Booleans are tested first because they have a height of their own. The next test relies on
    // the order of the type values, and a result of 0 means that the type gets no row.
    if (type == LcOaData::eTYPE_BOOLEAN)
        return ToggleHeight();
    if (type >= LcOaData::eTYPE_FLOAT && type <= LcOaData::eTYPE_NAME)
        return EditHeight();
    return 0;
}

void LcOmDrawingOpts::BuildRows()
{
    QWidget *area = GetDlgItem(eIDC_AREA);
    const int count = m_values->Size();
    if (count == 0 || !area)
        return;
    const QRect rect = area->geometry();
    const int x0 = rect.left(), y0 = rect.top(), w = rect.width(), h = rect.height();
    // With an area 400 wide and 200 high, the margin is 20, the visible height 160 and valueEnd
    // 355. Labels are then 195 wide, and values start at 213 and are 142 wide.
    const int margin = h / 10;
    const int visible = h - 2 * margin;
    const int valueEnd = w - w / 10 - 5;
    const int spacing = VerticalSpacing();

    int content = (count - 1) * spacing;
    for (int i = 0; i < count; ++i)
        content += RowHeight((*m_values)[i]->GetValue().GetType());
    m_page_height = visible;
    // Ten rows of 20 with gaps of 4 make a content of 236, so with 160 visible the range is 76.
    // For three rows it is 68 - 160 = -92, which OnVScroll treats as 0.
    m_scroll_range = content - visible;
    m_scroll_pos = 0;

    // Rows that fit are centred: a content of 68 in 160 starts at 46. A negative offset means that
    // they do not fit; a bar is then made and the rows start at the top.
    int offset = (visible - content) / 2;
    if (offset < 0) {
        m_scroll_bar = LcOmWithId(new QScrollBar(Qt::Vertical, this), eIDC_SCROLL);
        const int barWidth = m_scroll_bar->sizeHint().width();
        m_scroll_bar->setGeometry(x0 + w - 5 - barWidth, y0 + margin, barWidth, visible);
        // The bar runs over the whole content, 0 to 236 in the example, while the rows can move by
        // 76 at most. OnVScroll holds the position to that limit and ScrollTo sets the bar back to
        // it.
        m_scroll_bar->setRange(0, content);
        m_scroll_bar->setPageStep(visible);
        m_scroll_bar->setValue(0);
        // actionTriggered arrives when the slider position has moved but the bar's value has not,
        // so the position is read from the slider.
        connect(m_scroll_bar, &QScrollBar::actionTriggered, this,
                [this](int action) { OnVScroll(action, m_scroll_bar->sliderPosition()); });
        m_scroll_bar->show();
        offset = 0;
    }
    // The rows are children of this widget, which clips those scrolled out of its height. Their
    // coordinates are relative to it, so the first row starts at offset and not at y0.
    m_container = LcOmWithId(new QWidget(this), eIDC_CONTAINER);
    m_container->setGeometry(x0 + 5, y0 + margin, w - w / 10 - 5, visible);
    m_container->show();

    QString linearUnit, angularUnit;
    LcOmString::GetUserLinearUnitAbbreviation(&linearUnit, m_globals);
    LcOmString::GetUserAngularUnitAbbreviation(&angularUnit, m_globals);
    const QString unitFormat = ResourceText(kUnitLabelString, "(%s)");
    const int labelWidth = int(valueEnd * 0.55);
    const int valueLeft = valueEnd - int(valueEnd * 0.4);

    int y = offset;
    // A type without a row leaves null in its slot, which keeps the indices the same as in the
    // vector.
    m_controls.assign(std::size_t(count), nullptr);
    m_labels.assign(std::size_t(count), nullptr);
    for (int i = 0; i < count; ++i) {
        const LcOaProperty &property = *(*m_values)[i];
        const int type = property.GetValue().GetType();
        const int height = RowHeight(type);
        // No control is made, so ExchangeProperty finds none for this id and leaves the property
        // alone.
        if (height == 0)
            continue;
        QString text = FromWide(property.GetUserNameA());
        if (text.isEmpty())
            text = QString::fromUtf8(property.GetInternalNameNotNull());
        // The empty string in the last branch makes the whole expression a temporary, which the
        // reference keeps alive for this pass of the loop.
        const QString &unit = type == LcOaData::eTYPE_LINEAR_FLOAT    ? linearUnit
                              : type == LcOaData::eTYPE_ANGULAR_FLOAT ? angularUnit
                                                                      : QString();
        // With the fallback format, a property "Length" in metres is labelled "Length (m)" if that
        // is the unit's abbreviation.
        if (!unit.isEmpty())
            text = LcOmString::MakeLabel(text + QLatin1Char(' ') + unitFormat, unit.toUtf8().constData());
        auto *label = new QLabel(text, m_container);
        LcOmSetControlId(label, eIDC_LABEL);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label->setGeometry(0, y, labelWidth, height);
        LcOmApp::SetDialogFont(label);
        label->show();

        QWidget *control = nullptr;
        switch (type) {
        case LcOaData::eTYPE_BOOLEAN:
            control = new QCheckBox(m_container);
            break;
        case LcOaData::eTYPE_TIME: {
            auto *picker = new QDateTimeEdit(m_container);
            picker->setCalendarPopup(true);
            control = picker;
            break;
        }
        case LcOaData::eTYPE_NAME: {
            auto *list = new QComboBox(m_container);
            list->setMaxVisibleItems(kDroppedRows);
            control = list;
            break;
        }
        default:
            control = new QLineEdit(m_container);
            break;
        }
        LcOmSetControlId(control, eIDC_FIRST_VALUE + i);
        control->setGeometry(valueLeft, y, valueEnd - valueLeft, height);
        LcOmApp::SetDialogFont(control);
        control->show();
        m_labels[std::size_t(i)] = label;
        m_controls[std::size_t(i)] = control;
        y += height + spacing;
    }
}

int LcOmDrawingOpts::OnInitDialog()
{
    // The rows are made ahead of the base class's part, so an exchange started from there finds
    // its controls.
    BuildRows();
    return LcOmPropertyPage::OnInitDialog();
}

void LcOmDrawingOpts::ExchangeProperty(LcOmDataExchange *exchange, int index)
{
    LcOaProperty *property = (*m_values)[index];
    const int id = eIDC_FIRST_VALUE + index;
    QWidget *control = exchange->GetControl(id);
    if (!control)
        return;
    // The plug-in is given a copy, so what it puts there for display does not change the property.
    LcOaData shown = property->GetValue();
    int enabled = 1;
    if (m_plugin)
        enabled = m_plugin->GetParameterEnabled(index, &shown);
    // A disabled control may be showing the plug-in's value, and saving it would overwrite the
    // property's own.
    if (exchange->IsSaving() && !enabled)
        return;
    if (!exchange->IsSaving())
        control->setEnabled(enabled != 0);
    LcOaData &value = property->EditValue();
    // A disabled parameter shows the plug-in's value, the others their own.
    const LcOaData &source = exchange->IsSaving() || enabled ? value : shown;
    // The casts below are unchecked, so this type must be the one BuildRows chose the control for.
    // A plug-in that replaces the shown value has to keep its type.
    const int type = source.GetType();
    const LcOaGlobalProps &props = m_globals ? *m_globals : LcOaGlobalProps::GetDefault();

    switch (type) {
    case LcOaData::eTYPE_INT32: {
        auto *edit = static_cast<QLineEdit *>(control);
        if (!exchange->IsSaving()) {
            edit->setText(QString::asprintf("%d", source.GetInt32()));
            break;
        }
        int read = 0;
        if (!ReadLeadingInt(edit->text(), &read)) {
            exchange->Fail(id, ResourceText(kIntegerMessageString, "Please enter an integer."));
            return;
        }
        value.SetInt32(read);
        break;
    }
    case LcOaData::eTYPE_BOOLEAN: {
        auto *box = static_cast<QCheckBox *>(control);
        if (exchange->IsSaving())
            value.SetBoolean(box->isChecked() ? 1 : 0);
        else
            box->setChecked(source.GetBoolean() != 0);
        break;
    }
    case LcOaData::eTYPE_WIDE_STRING: {
        auto *edit = static_cast<QLineEdit *>(control);
        if (exchange->IsSaving())
            value.SetWideString(ToWide(edit->text()));
        else
            edit->setText(FromWide(source.GetWideString()));
        break;
    }
    case LcOaData::eTYPE_TIME: {
        auto *picker = static_cast<QDateTimeEdit *>(control);
        if (exchange->IsSaving())
            value.SetTime(long(picker->dateTime().toSecsSinceEpoch()));
        else
            picker->setDateTime(QDateTime::fromSecsSinceEpoch(qint64(source.GetTime())));
        break;
    }
    case LcOaData::eTYPE_NAME: {
        auto *list = static_cast<QComboBox *>(control);
        const LcOaName *name = source.GetName();
        LcUStringBuffer prefix;
        int selected = -1;
        // The name's internal form gives both the prefix shared by the list's entries and the
        // selected index. A name that is not of this form leaves the list and the value as they
        // are.
        if (!name || !LcOaName::DecodeEnumName(name->GetInternalName(), &selected, &prefix))
            break;
        // The list is filled on the first exchange and kept. Entries run from 0 without gaps, so a
        // position in the list is also the enumeration index.
        if (list->count() == 0) {
            QString text;
            for (int i = 0; EnumText(prefix.GetString(), i, &text); ++i)
                list->addItem(text);
        }
        if (!exchange->IsSaving()) {
            // An index past the last entry shows no selection. With three entries and an index of
            // 5 the list shows nothing, and a save then keeps the old name.
            list->setCurrentIndex(selected < list->count() ? selected : -1);
            break;
        }
        const int chosen = list->currentIndex();
        if (chosen < 0)
            break;
        LcUStringBuffer key;
        LcOaName::MakeEnumName(prefix.GetString(), chosen, &key);
        QString text;
        if (!EnumText(prefix.GetString(), chosen, &text))
            text = QString::fromUtf8(key.GetString());
        auto *chosenName = new LcOaName(ToWide(text), key.GetString());
        value.SetName(chosenName);
        break;
    }
    default: {
        auto *edit = static_cast<QLineEdit *>(control);
        // The text last shown is kept per property, so a save can tell an untouched edit from a
        // changed one.
        QString &shownText = m_shown_texts[std::size_t(index)];
        if (!exchange->IsSaving()) {
            LcUWideStringBuffer text;
            // The value is held in radians and metres; the text is in the user's units, taken from
            // props. FromPrettyPrint below must be given the same units for the way back.
            LcOmString::PrettyPrint(source, &text, LcOaUnit::eRADIANS, LcOaUnit::eMETRES, props, 0);
            shownText = FromWide(text.GetString());
            edit->setText(shownText);
            break;
        }
        // The text shows the value rounded to the user's decimals; read
        // back untouched it would change the value.
        if (edit->text() == shownText)
            break;
        // A text that is no number would hand the plug-in a NaN or a 0.
        if (type != LcOaData::eTYPE_ANGULAR_FLOAT) {
            // This parse is a check, and its number and unit are dropped. Angles skip it and rely
            // on the test of the result further down.
            double number = 0;
            LcOaUnit::Linear unit = LcOaUnit::eMETRES;
            if (LcOaUnit::ParseInput(ToWide(edit->text()), &number, &unit, nullptr) ==
                LcOaUnit::ParseFailed) {
                exchange->Fail(id, LcOmDataExchange::NumberText());
                return;
            }
        }
        LcOaData read;
        LcOmString::FromPrettyPrint(&read, ToWide(edit->text()), type, LcOaUnit::eRADIANS, LcOaUnit::eMETRES,
                                    props);
        // The result is checked before it replaces the value, so a wrong type, a NaN or an
        // infinity leaves the property unchanged.
        if (read.GetType() != type || (read.IsAnyFloat() && !std::isfinite(read.GetAnyFloat()))) {
            exchange->Fail(id, LcOmDataExchange::NumberText());
            return;
        }
        value = read;
        break;
    }
    }
}

void LcOmDrawingOpts::DoDataExchange(LcOmDataExchange *exchange)
{
    // One slot per property has to exist before ExchangeProperty takes a reference to it. Resizing
    // to the same count keeps the texts of the last showing.
    m_shown_texts.resize(std::size_t(m_values->Size()));
    // The loop ends at the first failure. Properties before the failing one have already taken
    // their new values, in the caller's vector too if the page edits one.
    for (int i = 0; i < m_values->Size() && !exchange->HasFailed(); ++i)
        ExchangeProperty(exchange, i);
    if (exchange->IsSaving())
        return;
    EnableItem(eIDC_DEFAULTS, m_defaults != nullptr);
    const bool custom = m_plugin && m_plugin->HasCustomOption();
    if (QWidget *button = GetDlgItem(eIDC_CUSTOM)) {
        button->setVisible(custom);
        button->setEnabled(custom);
    }
}

void LcOmDrawingOpts::OnVScroll(int action, int position)
{
    if (!m_scroll_bar)
        return;
    // The limit is 0 while the rows fit, so they cannot be moved then.
    const int limit = std::max(0, m_scroll_range);
    int target = m_scroll_pos;
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub:
        target -= std::min(ToggleHeight(), m_scroll_pos);
        break;
    case QAbstractSlider::SliderSingleStepAdd:
        // A step is cut to what is left: at 60 of 76 a step of 20 moves by 16, and at 10 a step
        // back moves by 10 to 0.
        target += std::min(ToggleHeight(), limit - m_scroll_pos);
        break;
    case QAbstractSlider::SliderPageStepSub:
        target -= std::min(m_page_height, m_scroll_pos);
        break;
    case QAbstractSlider::SliderPageStepAdd:
        target += std::min(m_page_height, limit - m_scroll_pos);
        break;
    case QAbstractSlider::SliderMove:
        // A dragged slider can go beyond the limit, up to 236 in the example above; the clamp
        // below brings it back to 76.
        target = position;
        break;
    default:
        return;
    }
    ScrollTo(std::clamp(target, 0, limit));
}

void LcOmDrawingOpts::ScrollTo(int position)
{
    const int delta = position - m_scroll_pos;
    m_scroll_pos = position;
    // A row's y is its first place less the scroll position, so going from 60 to 76 moves the rows
    // up by 16. Only direct children are moved, since a widget inside a control goes along with it
    // and would otherwise shift twice.
    if (delta != 0 && m_container)
        for (QWidget *child : m_container->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            child->move(child->x(), child->y() - delta);
    if (m_scroll_bar) {
        // The bar is set even when the rows do not move, because a slider dragged past the limit
        // has to return to it.
        m_scroll_bar->setSliderPosition(position);
        m_scroll_bar->setValue(position);
    }
    update();
}
