// The units options page.

#include "options/LcOmUnitOpts.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>

#include "string/LcUWideStringBuffer.h"
#include "unit/LcOaUnit.h"

namespace
{

// Lets the user pick a linear and an angular unit with their formats, a smallest fraction and the
// decimal places. The lists hold only display text: a unit and format pair becomes text on filling
// and selecting, and the text is parsed back into the pair on reading. SetValues shows a record at
// once or leaves it pending for OnInitDialog, which fills the lists first. A linear choice reaches
// m_values immediately, the other controls when OnKillActive runs.
LcOmPropertyPage *Make()
{
    return new LcOmUnitOpts;
}

// Turns a buffer without a string into an empty QString. Otherwise the 16-bit units are read up to
// the terminating zero, as no length is passed.
QString Text(const LcUWideStringBuffer &text)
{
    return text.GetString() ? QString::fromUtf16(reinterpret_cast<const char16_t *>(text.GetString()))
                            : QString();
}

// Both the list entries and the text looked up by Show come from here, which is what makes the
// exact match in SelectText work.
QString LinearText(int unit, int format)
{
    LcUWideStringBuffer text;
    LcOaUnit::UnitFormatToStr(LcOaUnit::Linear(unit), LcOaUnit::LinearDisplayFormat(format), &text);
    return Text(text);
}

QString AngularText(int unit, int format)
{
    LcUWideStringBuffer text;
    LcOaUnit::UnitFormatToStr(LcOaUnit::Angular(unit), LcOaUnit::AngularDisplayFormat(format), &text);
    return Text(text);
}

// Selects the entry of a list with that text; none when no entry has it.
void SelectText(QListWidget *list, const QString &text)
{
    const QList<QListWidgetItem *> found = list->findItems(text, Qt::MatchExactly);
    list->setCurrentItem(found.isEmpty() ? nullptr : found.front());
}

// Tests a range of enumerators, so each format numbered between the two ends counts as fractional.
// A new format placed between them would enable the fraction list as well.
bool IsFractional(int format)
{
    return format >= LcOaUnit::eFEET_INCHES_FRACTIONS &&
           format <= LcOaUnit::eMILES_YARDS_FEET_INCHES_FRACTIONS;
}

} // namespace

const LcOmPageClass LcOmUnitOpts::kClass("LcOmUnitOpts", &LcOmPropertyPage::kClass, Make);

// The order is the order shown. A unit may appear more than once, as 7 does with formats 0 and 5,
// so an entry is known by both numbers together. Rows are read back through their text, so
// reordering the table does not change what is saved.
const std::pair<int, int> LcOmUnitOpts::kLinearEntries[16] = {{6, 0}, {0, 0}, {1, 0}, {2, 0}, {8, 0}, {7, 0},
                                                              {7, 5}, {5, 0}, {5, 4}, {3, 0}, {3, 1}, {3, 2},
                                                              {4, 0}, {4, 3}, {9, 0}, {10, 0}};
const std::pair<int, int> LcOmUnitOpts::kAngularEntries[3] = {{0, 0}, {0, 1}, {1, 0}};

LcOmUnitOpts::LcOmUnitOpts() : LcOmPropertyPage(eTEMPLATE)
{
    setWindowTitle(QStringLiteral("Units"));
    // Until SetValues brings other defaults, the defaults button uses the preferred precision, the
    // same limit that ends the fraction list.
    m_defaults.m_fractional_precision = LcOaUnit::GetFractionalPrecisionPref();
}

void LcOmUnitOpts::SetValues(const LcOaUnitProps &current, const LcOaUnitProps &defaults)
{
    m_defaults = defaults;
    m_values = current;
    if (!HasWindow()) {
        // The lists have no entries to select yet. The record already sits in m_values, so the
        // flag alone is enough for OnInitDialog to show it later.
        m_pending = 1;
        return;
    }
    Show(current);
}

void LcOmUnitOpts::GetValues(LcOaUnitProps *out) const
{
    if (out)
        *out = m_values;
}

void LcOmUnitOpts::Show(const LcOaUnitProps &values)
{
    auto *linear = qobject_cast<QListWidget *>(GetDlgItem(eIDC_LINEAR));
    auto *angular = qobject_cast<QListWidget *>(GetDlgItem(eIDC_ANGULAR));
    auto *fraction = qobject_cast<QComboBox *>(GetDlgItem(eIDC_FRACTION));
    auto *places = qobject_cast<QLineEdit *>(GetDlgItem(eIDC_DECIMAL_PLACES));
    if (!linear || !angular || !fraction || !places)
        return;
    {
        // Keeps OnLinearSelChange from running halfway through, when it would write to m_values,
        // which can be the very record being shown. The call at the end makes up for the blocked
        // signal.
        const QSignalBlocker block(linear);
        SelectText(linear, LinearText(values.m_linear_unit, values.m_linear_display_format));
    }
    // A precision that is not in the list, such as 1, gives index -1 and leaves nothing selected;
    // OnKillActive reads that back as 1.
    fraction->setCurrentIndex(fraction->findText(QStringLiteral("1/%1").arg(values.m_fractional_precision)));
    SelectText(angular, AngularText(values.m_angular_unit, values.m_angular_display_format));
    places->setText(QString::number(values.m_decimal_places));
    OnLinearSelChange();
}

void LcOmUnitOpts::CreateControls()
{
    auto *layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("&Lengths:"), this), 0, 0);
    layout->addWidget(LcOmWithId(new QListWidget(this), eIDC_LINEAR), 1, 0, 1, 3);
    layout->addWidget(new QLabel(QStringLiteral("&Angles:"), this), 2, 0);
    layout->addWidget(LcOmWithId(new QListWidget(this), eIDC_ANGULAR), 3, 0, 1, 3);
    layout->addWidget(
        LcOmWithId(new QLabel(QStringLiteral("Smallest &fraction:"), this), eIDC_FRACTION_LABEL), 4, 0);
    layout->addWidget(LcOmWithId(new QComboBox(this), eIDC_FRACTION), 4, 1, 1, 2);
    layout->addWidget(new QLabel(QStringLiteral("&Decimal places:"), this), 5, 0);
    auto *places = LcOmWithId(new QLineEdit(this), eIDC_DECIMAL_PLACES);
    layout->addWidget(places, 5, 1);
    auto *spin = LcOmWithId(new QSpinBox(this), eIDC_DECIMAL_SPIN);
    layout->addWidget(spin, 5, 2);
    auto *defaults = LcOmWithId(new QPushButton(QStringLiteral("De&faults"), this), eIDC_DEFAULTS);
    layout->addWidget(defaults, 6, 2);
    LcOmPairSpin(places, spin);
    // The list is found by its id, so this has to come after the list was created above.
    connect(qobject_cast<QListWidget *>(GetDlgItem(eIDC_LINEAR)), &QListWidget::currentRowChanged, this,
            [this] { OnLinearSelChange(); });
    connect(defaults, &QPushButton::clicked, this, [this] { OnDefaults(); });
}

int LcOmUnitOpts::OnInitDialog()
{
    auto *linear = qobject_cast<QListWidget *>(GetDlgItem(eIDC_LINEAR));
    auto *angular = qobject_cast<QListWidget *>(GetDlgItem(eIDC_ANGULAR));
    auto *fraction = qobject_cast<QComboBox *>(GetDlgItem(eIDC_FRACTION));
    {
        // Adding entries can move the current row, and a signal from that would overwrite the
        // linear unit in m_values before the pending record is shown.
        const QSignalBlocker block(linear);
        for (const auto &[unit, format] : kLinearEntries)
            linear->addItem(LinearText(unit, format));
    }
    for (const auto &[unit, format] : kAngularEntries)
        angular->addItem(AngularText(unit, format));
    // Doubling puts 2 to the power of index + 1 at each index, which OnKillActive relies on. A
    // preference of 64 gives six entries, 1/2 to 1/64.
    for (int denominator = 2; denominator <= LcOaUnit::GetFractionalPrecisionPref(); denominator *= 2)
        fraction->addItem(QStringLiteral("1/%1").arg(denominator));
    // Each list is wide enough for its widest entry.
    for (QListWidget *list : {linear, angular}) {
        int widest = 0;
        for (int i = 0; i < list->count(); ++i)
            widest = std::max(widest, list->fontMetrics().horizontalAdvance(list->item(i)->text()));
        // The frame is counted for both sides, and 8 more pixels keep the text from touching the
        // edge.
        list->setMinimumWidth(widest + list->frameWidth() * 2 + 8);
    }
    if (auto *spin = qobject_cast<QSpinBox *>(GetDlgItem(eIDC_DECIMAL_SPIN))) {
        // Setting a range can change the spin's value, and the blocker keeps that change from
        // being signalled.
        const QSignalBlocker block(spin);
        spin->setRange(0, kMaxDecimalPlaces);
    }
    // Must come after the lists are filled, since Show can only select entries that exist.
    if (m_pending) {
        m_pending = 0;
        Show(m_values);
    }
    return 1;
}

int LcOmUnitOpts::OnKillActive()
{
    if (!HasWindow())
        return 1;
    auto *linear = qobject_cast<QListWidget *>(GetDlgItem(eIDC_LINEAR));
    auto *angular = qobject_cast<QListWidget *>(GetDlgItem(eIDC_ANGULAR));
    auto *fraction = qobject_cast<QComboBox *>(GetDlgItem(eIDC_FRACTION));
    auto *places = qobject_cast<QLineEdit *>(GetDlgItem(eIDC_DECIMAL_PLACES));
    // With nothing selected, or with text that does not parse, the unit and format in m_values
    // stay as they were. The two are replaced together, so they keep matching.
    if (QListWidgetItem *item = linear->currentItem()) {
        const std::u16string text = item->text().toStdU16String();
        LcOaUnit::Linear unit;
        LcOaUnit::LinearDisplayFormat format;
        if (LcOaUnit::StrToUnitFormat(reinterpret_cast<const unsigned short *>(text.c_str()), &unit,
                                      &format)) {
            m_values.m_linear_unit = unit;
            m_values.m_linear_display_format = format;
        }
    }
    // No fraction selected (index -1) is 2 to the power 0.
    m_values.m_fractional_precision = 1 << (fraction->currentIndex() + 1);
    bool ok = false;
    const int decimals = places->text().trimmed().toInt(&ok);
    // Empty or non-numeric text keeps the previous number of places and does not stop the page
    // from being left.
    if (ok)
        m_values.m_decimal_places = decimals;
    if (QListWidgetItem *item = angular->currentItem()) {
        const std::u16string text = item->text().toStdU16String();
        LcOaUnit::Angular unit;
        LcOaUnit::AngularDisplayFormat format;
        if (LcOaUnit::StrToUnitFormat(reinterpret_cast<const unsigned short *>(text.c_str()), &unit,
                                      &format)) {
            m_values.m_angular_unit = unit;
            m_values.m_angular_display_format = format;
        }
    }
    return 1;
}

void LcOmUnitOpts::OnLinearSelChange()
{
    auto *linear = qobject_cast<QListWidget *>(GetDlgItem(eIDC_LINEAR));
    if (!linear)
        return;
    if (QListWidgetItem *item = linear->currentItem()) {
        // The named string keeps the characters alive while the parser reads them through the raw
        // pointer.
        const std::u16string text = item->text().toStdU16String();
        LcOaUnit::Linear unit;
        LcOaUnit::LinearDisplayFormat format;
        if (LcOaUnit::StrToUnitFormat(reinterpret_cast<const unsigned short *>(text.c_str()), &unit,
                                      &format)) {
            m_values.m_linear_unit = unit;
            m_values.m_linear_display_format = format;
        }
    }
    // Uses the record and not the list, so the fraction controls are set correctly even when no
    // linear entry is selected.
    const bool fractional = IsFractional(m_values.m_linear_display_format);
    for (int id : {int(eIDC_FRACTION), int(eIDC_FRACTION_LABEL)})
        if (QWidget *control = GetDlgItem(id); control && control->isEnabled() != fractional)
            control->setEnabled(fractional);
}

void LcOmUnitOpts::OnDefaults()
{
    // The whole record is replaced first, because Show itself writes back only the linear unit and
    // format.
    m_values = m_defaults;
    Show(m_defaults);
}
