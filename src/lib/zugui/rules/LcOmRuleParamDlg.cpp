/*
 * Edits one parameter on the dialog's own copy of a rule. The constructor makes three alternative
 * inputs, hidden at first, and a loading pass of DoDataExchange shows the one the parameter's
 * definition asks for and fills it. OK runs the same function in the saving direction, which turns
 * the input into the copy's value or shows a message and leaves the dialog open. Loading has to
 * come first, because it fetches m_values, and saving reads list choices from there by row number.
 */
#include "rules/LcOmRuleParamDlg.h"

#include <charconv>

#include "error/LcUError.h"
#include "name/LcOaName.h"
#include "options/LcOpGlobalProps.h"
#include "partition/LcOaPartition.h"
#include "rules/LcOmRuleText.h"
#include "state/LcOpState.h"
#include "string/LcUWideStringBuffer.h"
#include "text/LcOmString.h"
#include "unit/LcOaUnit.h"

namespace
{

// The pointer leads into the string's own storage, so it holds while that string lives unchanged;
// a temporary lasts to the end of the call it is passed to.
const unsigned short *W(const QString &text)
{
    return reinterpret_cast<const unsigned short *>(text.utf16());
}

QString FromWide(const unsigned short *text)
{
    return text ? QString::fromUtf16(reinterpret_cast<const char16_t *>(text)) : QString();
}

// The whole text as one 32-bit integer (blanks around it allowed).
int ReadWholeInt(const QString &text, int *value)
{
    const QByteArray bytes = text.trimmed().toUtf8();
    const char *begin = bytes.constData();
    const char *end = begin + bytes.size();
    // std::from_chars takes a leading minus but no plus, so "+12" is read from its "12".
    if (begin != end && *begin == '+')
        ++begin;
    auto [stop, error] = std::from_chars(begin, end, *value);
    // Reading must stop exactly at the end, which refuses "12a"; a number beyond 32 bits such as
    // "2147483648" comes back as an error.
    return begin != end && error == std::errc() && stop == end;
}

} // namespace

LcOmRuleParamDlg::LcOmRuleParamDlg(LcOpState *state, LcOpRule *rule, int index, QWidget *owner)
    : LcOmWin32LocaleDlg(eTEMPLATE, owner), m_index(index), m_state(state)
{
    if (rule)
        m_rule = *rule;
    SetTitleKey("IDD_RULE_PARAM_DLG");
    m_label = MakeControl<QLabel>(eIDC_LABEL);
    m_label->setText(QStringLiteral("Value"));
    SetTextKey(m_label, "IDC_RULE_PARAM_LABEL");
    m_edit = MakeControl<QLineEdit>(eIDC_EDIT);
    m_fixed_list = MakeControl<QComboBox>(eIDC_LIST);
    m_typed_list = MakeControl<QComboBox>(eIDC_COMBO);
    m_typed_list->setEditable(true);
    m_typed_list->setInsertPolicy(QComboBox::NoInsert);
    for (QWidget *control : {static_cast<QWidget *>(m_edit), static_cast<QWidget *>(m_fixed_list),
                             static_cast<QWidget *>(m_typed_list)}) {
        control->setEnabled(false);
        control->hide();
    }
    QGridLayout *grid = GetGrid();
    grid->addWidget(m_label, 0, 0);
    grid->addWidget(m_edit, 1, 0);
    grid->addWidget(m_fixed_list, 2, 0);
    grid->addWidget(m_typed_list, 3, 0);
    setWindowTitle(QStringLiteral("Rule Parameter"));
    // Runs last, as it shows one of the controls made above and adds the unit to the label's text.
    DoDataExchange(false);
}

LcOaData &LcOmRuleParamDlg::Value()
{
    // A rule with fewer parameters than its template names writes into a
    // scratch value, never past its own.
    if (m_index < 0 || m_index >= m_rule.GetNumParams()) {
        // Emptied on each such call, so a value written here earlier is not read back as the
        // parameter's.
        m_scratch.SetNone();
        return m_scratch;
    }
    return m_rule.GetParam(m_index)->EditValue();
}

void LcOmRuleParamDlg::OnOK()
{
    // The answer is 0 for a text that does not read and also when FindPlugin finds no template; in
    // both cases the dialog stays open.
    if (DoDataExchange(true))
        done(eIDOK);
}

int LcOmRuleParamDlg::DoDataExchange(bool save)
{
    LcOpRulePlugin *plugin = LcOpRulePlugin::FindPlugin(&m_rule);
    if (!plugin)
        return 0;
    const LcOpRulePlugin::ParamDef def = plugin->GetParamDef(m_state, &m_rule, m_index);
    const int flags = def.m_flags;
    if (!save) {
        // Row i of the list stands for m_values[i], so the values are fetched on loading and kept
        // unchanged for the save.
        if (flags & LcOpRulePlugin::ParamDef::eLIST)
            plugin->GetParamValues(m_state, &m_rule, m_index, &m_values);
        QString unit;
        const LcOpGlobalProps *props = m_state ? m_state->GetGlobalProps() : nullptr;
        if (def.m_type == LcOaData::eTYPE_LINEAR_FLOAT)
            LcOmString::GetUserLinearUnitAbbreviation(&unit, props);
        else if (def.m_type == LcOaData::eTYPE_ANGULAR_FLOAT)
            LcOmString::GetUserAngularUnitAbbreviation(&unit, props);
        // Loading happens once, from the constructor; a second pass would add the unit again, as
        // in "Value (mm) (mm)".
        if (!unit.isEmpty())
            m_label->setText(QStringLiteral("%1 (%2)").arg(m_label->text(), unit));
    }
    if (flags & LcOpRulePlugin::ParamDef::eLIST) {
        m_list = (flags & LcOpRulePlugin::ParamDef::eTYPE_ALLOWED) ? m_typed_list : m_fixed_list;
        m_list->setEnabled(true);
        m_list->show();
        // An enum is stored as its row number, which a freely typed text does not have, so an enum
        // that allows typing goes through the combo path instead.
        if (!(flags & LcOpRulePlugin::ParamDef::eTYPE_ALLOWED) && (flags & LcOpRulePlugin::ParamDef::eENUM))
            return DoDataExchangeEnum(save, def);
        return DoDataExchangeCombo(save, def);
    }
    m_edit->setEnabled(true);
    m_edit->show();
    return DoDataExchangeEdit(save, def, m_edit);
}

QString LcOmRuleParamDlg::TextOf(QWidget *control)
{
    if (auto *edit = qobject_cast<QLineEdit *>(control))
        return edit->text();
    if (auto *combo = qobject_cast<QComboBox *>(control))
        return combo->currentText();
    return QString();
}

// A combo box without an edit field is left alone, since its text is that of its current row.
void LcOmRuleParamDlg::SetTextOf(QWidget *control, const QString &text)
{
    if (auto *edit = qobject_cast<QLineEdit *>(control))
        edit->setText(text);
    else if (auto *combo = qobject_cast<QComboBox *>(control); combo && combo->isEditable())
        combo->setEditText(text);
}

// The 0 is passed up through the exchange methods to OnOK. In an edit box the refused text is
// selected, so the next key typed replaces it.
int LcOmRuleParamDlg::Fail(unsigned message, QWidget *control)
{
    LcOmString::AfxMessageBox(W(LcOmRuleText::ResString(message)),
                              LcUError::eMB_OK | LcUError::eMB_ICONWARNING);
    control->setFocus();
    if (auto *edit = qobject_cast<QLineEdit *>(control))
        edit->selectAll();
    return 0;
}

// Serves the edit box and both lists, which is why the text goes through TextOf and SetTextOf. In
// saving, a number is stored only after it was read, so a refused text leaves the rule's value as
// it was.
int LcOmRuleParamDlg::DoDataExchangeEdit(bool save, const LcOpRulePlugin::ParamDef &def, QWidget *control)
{
    LcOpRulePlugin *plugin = LcOpRulePlugin::FindPlugin(&m_rule);
    if (!save) {
        // Kept with any marker text still in it; DoDataExchangeCombo compares its entries with
        // this to find the current row.
        m_shown = LcOmRuleText::FormatRuleParam(m_state, plugin, &m_rule, m_index, 0);
        SetTextOf(control, LcOmRuleText::WithoutMarkers(m_shown));
        return 1;
    }
    const QString text = TextOf(control);
    const LcOaPartition *root = m_state ? m_state->GetPartition() : nullptr;
    const LcOpGlobalProps *props = m_state ? m_state->GetGlobalProps() : nullptr;
    // Stands in when there is no state or it has no properties; it must outlive the reference
    // taken on the next line.
    const LcOpGlobalProps defaults;
    const LcOaUnitProps &units = (props ? *props : defaults).m_unit_props;
    double number = 0;
    int whole = 0;
    switch (def.m_type) {
    case LcOaData::eTYPE_FLOAT:
        if (text.trimmed().isEmpty() || !LcOmString::ReadWholeLocaleValue(&number, text))
            return Fail(LcOmRuleText::kBadFloat, control);
        Value().SetFloat(number);
        break;
    case LcOaData::eTYPE_INT32:
        if (!ReadWholeInt(text, &whole))
            return Fail(LcOmRuleText::kBadInteger, control);
        Value().SetInt32(whole);
        break;
    case LcOaData::eTYPE_WIDE_STRING:
        Value().SetWideString(W(text));
        break;
    case LcOaData::eTYPE_LINEAR_FLOAT: {
        if (text.trimmed().isEmpty() || !LcOmString::ReadWholeLocaleValue(&number, text))
            return Fail(LcOmRuleText::kBadLength, control);
        // The number is typed in the user's display unit but stored in the partition's: with
        // inches shown and a model in millimetres, a typed 2 is stored as 50.8.
        const auto model = LcOaUnit::Linear(root ? root->GetLinearUnits() : 0);
        Value().SetLinearFloat(LcOaUnit::Convert(number, units.m_linear_unit, model));
        break;
    }
    case LcOaData::eTYPE_ANGULAR_FLOAT: {
        if (text.trimmed().isEmpty() || !LcOmString::ReadWholeLocaleValue(&number, text))
            return Fail(LcOmRuleText::kBadAngle, control);
        // Radians without a partition, the same choice FormatRuleParam makes, so that a value
        // shown and saved unchanged is read in the unit it was printed from.
        const auto model = root ? LcOaUnit::Angular(root->GetAngularUnits()) : LcOaUnit::eRADIANS;
        Value().SetAngularFloat(LcOaUnit::Convert(number, units.m_angular_unit, model));
        break;
    }
    case LcOaData::eTYPE_NAME: {
        const QByteArray typed = text.toUtf8();
        LcOaName *name = nullptr;
        // The typed text gives one half of a new name. The other half comes from the members
        // DoDataExchangeCombo sets for a chosen entry; with the plain edit box these stay empty
        // and the marker is used.
        if (!(def.m_flags & LcOpRulePlugin::ParamDef::eINTERNAL_NAME)) {
            const char *internal = m_internal_name.GetString() && *m_internal_name.GetString()
                                       ? m_internal_name.GetString()
                                       : LcOmRuleText::kInternalNameMarker;
            name = new LcOaName(W(text), internal);
        } else {
            QString user = FromWide(m_user_name.GetString());
            if (user.isEmpty())
                user = QString::fromLatin1(LcOmRuleText::kUserNameMarker);
            name = new LcOaName(W(user), typed.constData());
        }
        Value().SetName(name);
        break;
    }
    // Other types have nothing to read: the value stays as it is and the save counts as done.
    default:
        break;
    }
    return 1;
}

int LcOmRuleParamDlg::DoDataExchangeEnum(bool save, const LcOpRulePlugin::ParamDef &)
{
    if (save) {
        // The row number itself is the value, since rows are added one for each entry in order:
        // the third row is stored as 2. With no row chosen the old value stays.
        if (m_list->currentIndex() >= 0)
            Value().SetInt32(m_list->currentIndex());
        return 1;
    }
    m_list->clear();
    const LcOpGlobalProps defaults;
    const LcOpGlobalProps *props = m_state ? m_state->GetGlobalProps() : nullptr;
    for (int i = 0; i < m_values.Size(); ++i) {
        const LcOaData *entry = m_values[i];
        if (entry->IsWideString()) {
            m_list->addItem(FromWide(entry->GetWideString()));
        } else {
            LcUWideStringBuffer printed;
            LcOmString::PrettyPrint(*entry, &printed, LcOaUnit::eRADIANS, LcOaUnit::Linear(0),
                                    props ? *props : defaults, 0);
            m_list->addItem(FromWide(printed.GetString()));
        }
    }
    const LcOaData &value = Value();
    // A value that names no row, such as 5 among three entries, shows none. The -1 has to be set,
    // because Qt selects the first row added to an empty combo box.
    if (value.IsInt32() && value.GetInt32() >= 0 && value.GetInt32() < m_list->count())
        m_list->setCurrentIndex(value.GetInt32());
    else
        m_list->setCurrentIndex(-1);
    return 1;
}

int LcOmRuleParamDlg::DoDataExchangeCombo(bool save, const LcOpRulePlugin::ParamDef &def)
{
    if (save) {
        if (def.m_type == LcOaData::eTYPE_NAME) {
            // Cleared first, so that a typed name does not inherit a half from an entry chosen in
            // an earlier save.
            m_user_name = LcUWideString();
            m_internal_name = LcUString();
            const int chosen = m_list->currentIndex();
            // A typed text that differs from the chosen entry's is the user's
            // own, not the entry.
            if (chosen >= 0 && chosen < m_values.Size() &&
                m_list->itemText(chosen) == m_list->currentText()) {
                const LcOaName *name = m_values[chosen]->GetName();
                if (name) {
                    m_internal_name = LcUString(name->GetInternalName());
                    m_user_name = LcUWideString(name->GetUserNameA());
                }
            }
        }
        // A chosen entry is saved through its text too, so it is read and converted just like a
        // typed one.
        return DoDataExchangeEdit(true, def, m_list);
    }
    // Called for m_shown; the text it puts into the edit field does not survive the filling below
    // and is set again at the end.
    DoDataExchangeEdit(false, def, m_list);
    m_list->clear();
    LcOpRulePlugin *plugin = LcOpRulePlugin::FindPlugin(&m_rule);
    int selected = -1;
    for (int i = 0; i < m_values.Size(); ++i) {
        const LcOaData *entry = m_values[i];
        QString text;
        if (def.m_flags & LcOpRulePlugin::ParamDef::eINTERNAL_NAME) {
            if (entry->IsName() && entry->GetName() && entry->GetName()->GetInternalName())
                text = QString::fromUtf8(entry->GetName()->GetInternalName());
        } else {
            // The entry is put into a copy of the rule, so it is printed by the same code and in
            // the same units as the current value while m_rule stays untouched.
            LcOpRule probe(m_rule);
            if (m_index >= 0 && m_index < probe.GetNumParams())
                probe.GetParam(m_index)->SetValue(*entry);
            text = LcOmRuleText::FormatRuleParam(m_state, plugin, &probe, m_index, 0);
        }
        text = LcOmRuleText::WithoutMarkers(text);
        m_list->addItem(text);
        // Entries are matched by their shown text, not by value; among entries with equal text the
        // last one is selected.
        if (text == m_shown)
            selected = i;
    }
    m_list->setCurrentIndex(selected);
    // Choosing a row, or -1, rewrites the edit field, so the text comes after it. A value that is
    // not in the list thus still appears where typing is allowed.
    SetTextOf(m_list, LcOmRuleText::WithoutMarkers(m_shown));
    return 1;
}
