/*
 * Carries UTF-16 text into Qt windows, menus, tree buffers and message boxes, and turns numbers
 * into text and back in the user's locale and units. Incoming text is narrowed to a QString, and
 * both windows and dialog controls are then written through SetText. Each number routine switches
 * the calling thread to the user's numeric locale around its printf, scanf or unit call and then
 * restores what the caller had. Printing converts from the caller's unit to the user's unit, and
 * FromPrettyPrint goes the other way. Initialise fills the shared thousands separator that
 * ReadLocalisedNumber strips; while it is empty, nothing is stripped.
 */
#include "text/LcOmString.h"

#include <QAction>
#include <QMenu>
#include <QVariant>
#include <QWidget>
#include <clocale>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <locale.h>
#include <string>

#include "app/LcOmMessageBox.h"
#include "value/LcOaData.h"
#include "error/LcUComponent.h"
#include "options/LcOpGlobalProps.h"
#include "partition/LcOaPartition.h"
#include "platform/LcUSysString.h"
#include "state/LcOpState.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideStringBuffer.h"
#include "text/LcOmBasicString.h"
#include "text/LcOmUtils.h"
#include "text/LcOmWin32BasicString.h"
#include "unit/LcOaGlobalProps.h"
#include "vector/LcLVecTypes.h"

// Holds UTF-8, terminator included, because RemoveSeparators decodes it that way; one separator
// character can take several bytes, as the three of a narrow no-break space do.
char LcOmString::m_thousand_sep[8] = "";

namespace
{

LcUComponent g_component;

// The user's locale for numbers shown to the user, read from the
// environment once; the process locale is never consulted or changed.
locale_t UserNumericLocale()
{
    // Built on first use and kept for the life of the process, so later changes to the environment
    // have no effect. Only LC_NUMERIC comes from the user; with a zero base the other categories
    // are those of the C locale.
    static locale_t loc = [] {
        locale_t l = newlocale(LC_NUMERIC_MASK, "", locale_t(0));
        // newlocale answers 0 when the environment names a locale that is not installed; numbers
        // then use the C format with a "." decimal mark.
        return l ? l : newlocale(LC_NUMERIC_MASK, "C", locale_t(0));
    }();
    return loc;
}

// The user's numeric locale on this thread while the scope lives: numbers
// shown to the user or typed by them follow the user's locale whatever the
// process locale (or a caller's C-locale scope) is.
class UserLocaleScope
{
public:
    // uselocale affects only the calling thread and returns what was set before, so scopes may
    // nest. A scope must end on the thread that opened it, or the wrong thread gets the old locale
    // back.
    UserLocaleScope() : m_previous(uselocale(UserNumericLocale())) {}
    ~UserLocaleScope() { uselocale(m_previous); }
    // A copy would restore the previous locale a second time, possibly in the middle of another
    // scope.
    UserLocaleScope(const UserLocaleScope &) = delete;
    UserLocaleScope &operator=(const UserLocaleScope &) = delete;

private:
    locale_t m_previous;
};

// Runs work with the user's numeric locale on this thread.
template <typename Work>
auto InUserLocale(Work work)
{
    UserLocaleScope scope;
    return work();
}

// Counterpart of GetWindowText: both choose between title and property by isWindow, so text
// written here can be read back there.
int SetText(QWidget *window, const QString &text)
{
    if (!window)
        return 0;
    if (window->isWindow()) {
        window->setWindowTitle(text);
        return 1;
    }
    // setProperty answers true only for a property the widget's class declares. On a widget
    // without "text" it stores a dynamic property and the result here is 0.
    return window->setProperty("text", text) ? 1 : 0;
}

QString Narrowed(const unsigned short *text)
{
    return LcOmBasicString::CStringFromWideString(text);
}

// The flags describe the whole state, not a change to it: passing 0 enables the item, removes its
// check mark and makes it an ordinary entry. Checkable is set before checked because a check only
// counts on a checkable action.
void ApplyFlags(QAction *action, unsigned flags)
{
    action->setSeparator((flags & LcOmString::kMF_SEPARATOR) != 0);
    action->setEnabled((flags & LcOmString::kMF_GRAYED) == 0);
    action->setCheckable((flags & LcOmString::kMF_CHECKED) != 0);
    action->setChecked((flags & LcOmString::kMF_CHECKED) != 0);
}

QAction *NewItem(QMenu *menu, unsigned flags, unsigned id, const unsigned short *text)
{
    // The menu is the action's parent and deletes it, so callers do not free the item.
    QAction *action = new QAction(Narrowed(text), menu);
    action->setData(id);
    ApplyFlags(action, flags);
    return action;
}

void RemoveSeparators(QString *text, const char *separator)
{
    if (separator && *separator)
        text->remove(QString::fromUtf8(separator));
}

// Gives the world printing routines one null test that covers both a missing state and a state
// without properties.
const LcOaGlobalProps *PropsOf(LcOpState *state)
{
    return state ? state->GetGlobalProps() : nullptr;
}

// The abbreviation of a linear or angular unit in its display format.
template <class Unit, class Format>
void SetUnitAbbreviation(QString *out, Unit unit, Format format)
{
    LcUWideStringBuffer text;
    LcOaUnit::GetUnitAbbreviation(unit, format, &text);
    LcOmBasicString::SetCString(out, text.GetString());
}

} // namespace

QString LcOmString::GetWindowText(const QWidget *window)
{
    if (!window)
        return QString();
    if (window->isWindow())
        return window->windowTitle();
    return window->property("text").toString();
}

int LcOmString::SetWindowTextA(QWidget *window, const unsigned short *text)
{
    return SetText(window, Narrowed(text));
}

// When no control has the id, SetText receives null and the answer is 0.
int LcOmString::SetDlgItemTextA(QWidget *dialog, int controlId, const unsigned short *text)
{
    return SetText(LcOmUtils::GetDlgItem(dialog, controlId), Narrowed(text));
}

int LcOmString::InsertMenuA(QMenu *menu, int position, unsigned flags, unsigned id,
                            const unsigned short *text)
{
    if (!menu)
        return 0;
    QList<QAction *> items = menu->actions();
    QAction *action = NewItem(menu, flags, id, text);
    // In a menu of three items, position 1 inserts before the second item, while 3 or -1 appends.
    if (position >= 0 && position < items.size())
        menu->insertAction(items[position], action);
    else
        menu->addAction(action);
    return 1;
}

int LcOmString::ModifyMenuA(QMenu *menu, int position, unsigned flags, unsigned id,
                            const unsigned short *text)
{
    if (!menu)
        return 0;
    QList<QAction *> items = menu->actions();
    // Unlike InsertMenuA, a position outside the menu is refused, since there is no item to
    // change.
    if (position < 0 || position >= items.size())
        return 0;
    items[position]->setText(Narrowed(text));
    items[position]->setData(id);
    ApplyFlags(items[position], flags);
    return 1;
}

int LcOmString::AppendMenuA(QMenu *menu, unsigned flags, unsigned id, const unsigned short *text)
{
    if (!menu)
        return 0;
    menu->addAction(NewItem(menu, flags, id, text));
    return 1;
}

int LcOmString::AfxMessageBox(const unsigned short *text, unsigned style, unsigned)
{
    return LcOmMessageBox::Show(Narrowed(text), style);
}

int LcOmString::Utf8Prefix(const char *text, int length, int maxBytes)
{
    if (length <= maxBytes)
        return length;
    // Since length is greater than maxBytes here, text[n] is still inside the text. Example: "aé"
    // is the bytes 61 C3 A9; with maxBytes 2, text[2] is the continuation byte A9, so n drops to 1
    // and only "a" is kept.
    int n = maxBytes;
    // Step back over continuation bytes to the start of the cut character.
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
        --n;
    return n;
}

void LcOmString::TreeCtrlOnGetdispinfo(LcOmTreeDispInfo *info, const unsigned short *text)
{
    if (!info || !info->pszText || info->cchTextMax <= 0)
        return;
    LcUStringBuffer narrow;
    if (text)
        LcUWideString::ExtractMultiString(text, &narrow);
    // A null text, or one that yields no string, is shown as empty, so the caller's buffer is
    // still written and terminated.
    const char *bytes = narrow.GetString() ? narrow.GetString() : "";
    int n = int(std::strlen(bytes));
    // One byte is kept back for the terminator; a buffer of size 1 therefore receives just the
    // empty string.
    int copied = Utf8Prefix(bytes, n, info->cchTextMax - 1);
    std::memcpy(info->pszText, bytes, size_t(copied));
    info->pszText[copied] = 0;
}

// value is given in unit and shown in the user's linear unit: 1.5 in metres with millimetres
// chosen is printed from 1500.
void LcOmString::PrintLocalisedNumber(QString *out, double value, LcOaUnit::Linear unit,
                                      const LcOaGlobalProps &props, int precision)
{
    const LcOaUnitProps &units = props.m_unit_props;
    LcUWideStringBuffer text;
    // Opened before the unit library formats the number, so that C-library formatting inside it
    // uses the user's decimal mark rather than the caller's.
    UserLocaleScope scope;
    LcOaUnit::PrettyPrint(LcOaUnit::Convert(value, unit, units.m_linear_unit), units.m_linear_unit, units,
                          &text, precision);
    LcOmBasicString::SetCString(out, text.GetString());
}

void LcOmString::PrintLocalisedNumber(QString *out, double value, LcOaUnit::Angular unit,
                                      const LcOaGlobalProps &props, int precision)
{
    const LcOaUnitProps &units = props.m_unit_props;
    LcUWideStringBuffer text;
    UserLocaleScope scope;
    LcOaUnit::PrettyPrint(LcOaUnit::Convert(value, unit, units.m_angular_unit), units.m_angular_unit, units,
                          &text, precision);
    LcOmBasicString::SetCString(out, text.GetString());
}

namespace
{
double ParseWithoutSeparators(const char *text)
{
    QString plain = QString::fromUtf8(text ? text : "");
    // Separators go before parsing because a grouping mark is not part of a number to the C
    // library's readers. With "," as separator, "1,234.5" is parsed as "1234.5".
    RemoveSeparators(&plain, LcOmString::GetThousandSep());
    QByteArray bytes = plain.toUtf8();
    LcUWideStringBuffer wide;
    LcOmWin32BasicString::SetFromTCHAR(&wide, bytes.constData());
    UserLocaleScope scope;
    return LcOaUnit::ParseInput(wide.GetString());
}
} // namespace

double LcOmString::ReadLocalisedNumber(const char *text, LcOaUnit::Linear resultUnit,
                                       LcOaUnit::Linear textUnit)
{
    double value = ParseWithoutSeparators(text);
    // Equal units skip the conversion, so the parsed value is returned with no rounding from a
    // factor.
    return resultUnit == textUnit ? value : LcOaUnit::Convert(value, textUnit, resultUnit);
}

double LcOmString::ReadLocalisedNumber(const char *text, LcOaUnit::Angular resultUnit,
                                       LcOaUnit::Angular textUnit)
{
    double value = ParseWithoutSeparators(text);
    return resultUnit == textUnit ? value : LcOaUnit::Convert(value, textUnit, resultUnit);
}

// angularUnit and linearUnit say what data is stored in; the user's units in props decide what is
// shown. The converted value goes into a temporary, leaving data unchanged.
void LcOmString::PrettyPrint(const LcOaData &data, LcUWideStringBuffer *out, LcOaUnit::Angular angularUnit,
                             LcOaUnit::Linear linearUnit, const LcOaGlobalProps &props, int precision)
{
    const LcOaUnitProps &units = props.m_unit_props;
    UserLocaleScope scope;
    if (data.GetType() == LcOaData::eTYPE_ANGULAR_FLOAT) {
        LcOaData converted;
        converted.SetAngularFloat(LcOaUnit::Convert(data.GetFloat(), angularUnit, units.m_angular_unit));
        converted.PrettyPrint(out, props, precision);
    } else if (data.GetType() == LcOaData::eTYPE_LINEAR_FLOAT) {
        LcOaData converted;
        converted.SetLinearFloat(LcOaUnit::Convert(data.GetFloat(), linearUnit, units.m_linear_unit));
        converted.PrettyPrint(out, props, precision);
    } else {
        // Other types have no unit to convert here; they are printed with 0 in place of the
        // caller's precision.
        data.PrettyPrint(out, props, 0);
    }
}

// Stores the parsed number without any unit conversion, so the caller must treat it as being in
// the unit the text was typed in. FromPrettyPrint is the variant that converts.
void LcOmString::FromLocalisedString(LcOaData *data, const unsigned short *text, int type)
{
    if (!data)
        return;
    UserLocaleScope scope;
    switch (type) {
    case LcOaData::eTYPE_FLOAT:
        data->SetFloat(LcOaUnit::ParseInput(text));
        break;
    case LcOaData::eTYPE_LINEAR_FLOAT:
        data->SetLinearFloat(LcOaUnit::ParseInput(text));
        break;
    case LcOaData::eTYPE_ANGULAR_FLOAT:
        data->SetAngularFloat(LcOaUnit::ParseInput(text));
        break;
    default:
        data->FromString(text, LcOaData::Type(type));
        break;
    }
}

// Reverses PrettyPrint: the text is read in the user's unit and stored in the unit the caller
// names. With millimetres as the user's unit and metres as linearUnit, "1500" is stored as 1.5.
void LcOmString::FromPrettyPrint(LcOaData *data, const unsigned short *text, int type,
                                 LcOaUnit::Angular angularUnit, LcOaUnit::Linear linearUnit,
                                 const LcOaGlobalProps &props)
{
    if (!data)
        return;
    const LcOaUnitProps &units = props.m_unit_props;
    UserLocaleScope scope;
    switch (type) {
    case LcOaData::eTYPE_FLOAT:
        data->SetFloat(LcOaUnit::ParseInput(text));
        break;
    case LcOaData::eTYPE_LINEAR_FLOAT:
        data->SetLinearFloat(LcOaUnit::Convert(LcOaUnit::ParseInput(text), units.m_linear_unit, linearUnit));
        break;
    case LcOaData::eTYPE_ANGULAR_FLOAT:
        data->SetAngularFloat(
            LcOaUnit::Convert(LcOaUnit::ParseInput(text), units.m_angular_unit, angularUnit));
        break;
    default:
        data->FromString(text, LcOaData::Type(type));
        break;
    }
}

void LcOmString::PrintLocalisedWorldLinear(QString *out, double value, LcOpState *state, int precision)
{
    const LcOaGlobalProps *props = PropsOf(state);
    // Without properties there is no display unit, so out keeps its old content instead of being
    // cleared.
    if (!props)
        return;
    const LcOaPartition *partition = state->GetPartition();
    // The partition says what unit world values are in; with no partition they are taken as
    // metres, and as radians in the angular version.
    LcOaUnit::Linear unit = partition ? LcOaUnit::Linear(partition->GetLinearUnits()) : LcOaUnit::eMETRES;
    PrintLocalisedNumber(out, value, unit, *props, precision);
}

void LcOmString::PrintLocalisedWorldAngular(QString *out, double value, LcOpState *state, int precision)
{
    const LcOaGlobalProps *props = PropsOf(state);
    if (!props)
        return;
    const LcOaPartition *partition = state->GetPartition();
    LcOaUnit::Angular unit = partition ? LcOaUnit::Angular(partition->GetAngularUnits()) : LcOaUnit::eRADIANS;
    PrintLocalisedNumber(out, value, unit, *props, precision);
}

// Missing properties clear out, so a label never keeps the abbreviation of an earlier unit.
void LcOmString::GetUserLinearUnitAbbreviation(QString *out, const LcOaGlobalProps *props)
{
    if (out && props)
        SetUnitAbbreviation(out, props->m_unit_props.m_linear_unit,
                            props->m_unit_props.m_linear_display_format);
    else if (out)
        out->clear();
}

void LcOmString::GetUserAngularUnitAbbreviation(QString *out, const LcOaGlobalProps *props)
{
    if (out && props)
        SetUnitAbbreviation(out, props->m_unit_props.m_angular_unit,
                            props->m_unit_props.m_angular_display_format);
    else if (out)
        out->clear();
}

QString LcOmString::MakeLabel(const QString &format, const char *argument)
{
    QString label = format;
    qsizetype at = label.indexOf(QStringLiteral("%s"));
    // Only the first "%s" is replaced, and the inserted argument is not searched again, so a "%s"
    // or "%d" inside it appears literally.
    if (at >= 0)
        label.replace(at, 2, QString::fromUtf8(argument ? argument : ""));
    QByteArray bytes = label.toUtf8();
    // The limit is in UTF-8 bytes, not characters, so a label of two-byte letters is cut after 49
    // of them.
    int n = Utf8Prefix(bytes.constData(), int(bytes.size()), kMaxLabelBytes);
    return QString::fromUtf8(bytes.constData(), n);
}

int LcOmString::RewriteLabel(QWidget *window, const char *argument)
{
    if (!window)
        return 0;
    // The window's current text is the format. Once "%s" has been replaced it is gone, so another
    // call with a new argument changes nothing unless the format is set again first.
    SetText(window, MakeLabel(GetWindowText(window), argument));
    return 1;
}

int LcOmString::RewriteLabel(QWidget *parent, unsigned controlId, const char *argument)
{
    if (!parent)
        return 0;
    QWidget *control = LcOmUtils::GetDlgItem(parent, int(controlId));
    if (!control)
        return 0;
    return RewriteLabel(control, argument);
}

void LcOmString::WriteLocaleValue(double value, QString *out)
{
    if (!out)
        return;
    char text[64];
    // "%lg" keeps six significant digits, so 1234567 becomes "1.23457e+06" and reading the text
    // back does not give the exact value. The 64-byte buffer is ample for this.
    InUserLocale([&] { return std::snprintf(text, sizeof text, "%lg", value); });
    *out = QString::fromUtf8(text);
}

int LcOmString::ReadLocaleValue(double *value, const QString *text)
{
    if (!value || !text)
        return 0;
    QByteArray bytes = text->toUtf8();
    double read = 0;
    // Scanning stops at the first character that does not fit and ignores the rest: "12 mm" reads
    // as 12. ReadWholeLocaleValue refuses such text.
    int count = InUserLocale([&] { return std::sscanf(bytes.constData(), "%lg", &read); });
    // "inf", "nan" and values beyond the double range scan as numbers, but no
    // field of a dialog means them: they would reach the model as NaN.
    if (count != 1 || !std::isfinite(read))
        return 0;
    *value = read;
    return 1;
}

void LcOmString::WriteLocaleFixed(double value, int decimals, QString *out)
{
    if (!out)
        return;
    // Large enough for the worst case: the greatest double has 309 digits before the decimal mark,
    // and the clamp allows at most 20 after it, plus sign and terminator.
    char text[512];
    InUserLocale(
        [&] { return std::snprintf(text, sizeof text, "%.*f", std::clamp(decimals, 0, 20), value); });
    *out = QString::fromUtf8(text);
}

int LcOmString::ReadWholeLocaleValue(double *value, const QString &text)
{
    if (!value)
        return 0;
    const QByteArray bytes = text.trimmed().toUtf8();
    if (bytes.isEmpty())
        return 0;
    double read = 0;
    int used = -1;
    // %n stores how many bytes were consumed and does not add to count. For "12 mm" used is 2 of 5
    // bytes, so the text is refused; trimming beforehand keeps trailing blanks from failing the
    // same test.
    const int count = InUserLocale([&] { return std::sscanf(bytes.constData(), "%lg%n", &read, &used); });
    if (count != 1 || used != bytes.size() || !std::isfinite(read))
        return 0;
    *value = read;
    return 1;
}

void LcOmString::WriteLocaleValue(double value, QWidget *window)
{
    QString text;
    WriteLocaleValue(value, &text);
    SetText(window, text);
}

int LcOmString::ReadLocaleValue(double *value, QWidget *window)
{
    if (!window)
        return 0;
    QString text = GetWindowText(window);
    return ReadLocaleValue(value, &text);
}

void LcOmString::WriteLocaleValue(const LcLUnitVec3f &v, QWidget *x, QWidget *y, QWidget *z)
{
    WriteLocaleValue(v[0], x);
    WriteLocaleValue(v[1], y);
    WriteLocaleValue(v[2], z);
}

int LcOmString::ReadLocaleValue(LcLUnitVec3f *v, QWidget *x, QWidget *y, QWidget *z)
{
    double c[3];
    // The components are collected first and v is assigned only after all three have been read, so
    // a bad field leaves the caller's vector unchanged.
    if (!v || !ReadLocaleValue(&c[0], x) || !ReadLocaleValue(&c[1], y) || !ReadLocaleValue(&c[2], z))
        return 0;
    *v = LcLUnitVec3f(c[0], c[1], c[2]);
    return 1;
}

int LcOmString::Initialise()
{
    if (!g_component.Initialise("LcOmString", "src/lib/zugui/LcOmString"))
        return 0;
    LcOmBasicString::Initialise();
    // With no separator available the string is made empty, which RemoveSeparators takes as
    // nothing to strip.
    if (!LcUSysString::GetLocalizedThousandSep(m_thousand_sep, int(sizeof m_thousand_sep)))
        m_thousand_sep[0] = 0;
    return 1;
}

int LcOmString::Terminate()
{
    // LcOmBasicString is ended only after this component's own Terminate succeeds, mirroring
    // Initialise, so that its starts and ends stay paired.
    if (!g_component.Terminate())
        return 0;
    LcOmBasicString::Terminate();
    return 1;
}

int LcOmString::IsInitialised()
{
    return g_component.IsInitialised();
}

LcUComponent *LcOmString::GetComponent()
{
    return &g_component;
}
