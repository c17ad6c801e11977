/*
 * Turns a rule into readable text. FormatRuleParam prints one parameter, either for the sentence
 * or for an input field; RuleSentence prints each parameter of the template that way, and
 * BuildSentence sets the results into the template's format string while noting where each one
 * landed. Those ranges are what the sentence control treats as links, so texts, ranges and
 * parameters share one index throughout.
 */
#include "rules/LcOmRuleText.h"

#include "container/LcUOwnPtrVector.h"
#include "name/LcOaName.h"
#include "options/LcOpGlobalProps.h"
#include "partition/LcOaPartition.h"
#include "rule/LcOpRule.h"
#include "rule/LcOpRulePlugin.h"
#include "state/LcOpState.h"
#include "string/LcUWideStringBuffer.h"
#include "text/LcOmString.h"
#include "text/LcOmWin32BasicString.h"
#include "value/LcOaData.h"

namespace
{

QString FromWide(const unsigned short *text)
{
    return text ? QString::fromUtf16(reinterpret_cast<const char16_t *>(text)) : QString();
}

void SetText(LcUWideStringBuffer *out, const QString &text)
{
    out->SetString(reinterpret_cast<const unsigned short *>(text.utf16()));
}

// The zero a value of the type starts from; other types stay unset.
void SetZero(LcOaData *value, int type)
{
    switch (type) {
    case LcOaData::eTYPE_FLOAT:
        value->SetFloat(0);
        break;
    case LcOaData::eTYPE_INT32:
        value->SetInt32(0);
        break;
    case LcOaData::eTYPE_WIDE_STRING:
        value->SetWideString(reinterpret_cast<const unsigned short *>(u""));
        break;
    case LcOaData::eTYPE_LINEAR_FLOAT:
        value->SetLinearFloat(0);
        break;
    case LcOaData::eTYPE_ANGULAR_FLOAT:
        value->SetAngularFloat(0);
        break;
    case LcOaData::eTYPE_NAME:
        value->SetName(new LcOaName);
        break;
    default:
        break;
    }
}

QString Quoted(const QString &text)
{
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

} // namespace

// A nonzero placeholder asks for the sentence form, where an unset value shows the parameter's
// label. With 0 the text is meant for an input field, and an unset value of a plain type is
// printed as that type's zero. A definition of type eTYPE_NONE shows its label in both forms.
QString LcOmRuleText::FormatRuleParam(LcOpState *state, LcOpRulePlugin *plugin, LcOpRule *rule, int index,
                                      int placeholder)
{
    if (!plugin || !rule)
        return QString();
    const LcOpRulePlugin::ParamDef def = plugin->GetParamDef(state, rule, index);
    // A local value, so the zero filled in further down never reaches the rule; an index outside
    // the rule's parameters leaves it unset.
    LcOaData value;
    if (index >= 0 && index < rule->GetNumParams())
        value = rule->GetParam(index)->GetValue();
    const bool quote = (def.m_flags & LcOpRulePlugin::ParamDef::eTYPE_ALLOWED) != 0;
    if (def.m_type == LcOaData::eTYPE_NONE || (value.IsNone() && placeholder)) {
        const QString label = FromWide(def.m_label.GetString());
        return quote ? Quoted(label) : label;
    }
    QString text;
    if (def.m_flags & LcOpRulePlugin::ParamDef::eENUM) {
        // The entry the index names; an index that is not one shows nothing.
        LcUOwnPtrVector<LcOaData> values;
        plugin->GetParamValues(state, rule, index, &values);
        if (value.IsInt32() && value.GetInt32() >= 0 && value.GetInt32() < values.Size()) {
            const LcOaData *entry = values[value.GetInt32()];
            if (entry->IsWideString()) {
                text = FromWide(entry->GetWideString());
            } else {
                LcUWideStringBuffer printed;
                const LcOpGlobalProps defaults;
                const LcOpGlobalProps *props = state ? state->GetGlobalProps() : nullptr;
                LcOmString::PrettyPrint(*entry, &printed, LcOaUnit::Angular(0), LcOaUnit::Linear(0),
                                        props ? *props : defaults, 0);
                text = FromWide(printed.GetString());
            }
        }
    } else if (def.m_flags & LcOpRulePlugin::ParamDef::eINTERNAL_NAME) {
        if (value.IsName() && value.GetName() && value.GetName()->GetInternalName())
            text = QString::fromUtf8(value.GetName()->GetInternalName());
    } else {
        if (value.IsNone())
            SetZero(&value, def.m_type);
        const LcOaPartition *root = state ? state->GetPartition() : nullptr;
        // These model units must agree with those DoDataExchangeEdit converts to, or opening a
        // parameter and pressing OK would change its value.
        const auto angular = root ? LcOaUnit::Angular(root->GetAngularUnits()) : LcOaUnit::eRADIANS;
        const auto linear = LcOaUnit::Linear(root ? root->GetLinearUnits() : 0);
        const LcOpGlobalProps defaults;
        const LcOpGlobalProps *props = state ? state->GetGlobalProps() : nullptr;
        LcUWideStringBuffer printed;
        LcOmString::PrettyPrint(value, &printed, angular, linear, props ? *props : defaults, placeholder);
        text = FromWide(printed.GetString());
    }
    // The input form stays without quotes, because its text is read back as the value on OK.
    return placeholder && quote ? Quoted(text) : text;
}

void LcOmRuleText::FormatRuleParam(LcOpState *state, LcOpRulePlugin *plugin, LcOpRule *rule, int index,
                                   LcUWideStringBuffer *text, int placeholder)
{
    if (text)
        SetText(text, FormatRuleParam(state, plugin, rule, index, placeholder));
}

QString LcOmRuleText::WithoutMarkers(const QString &text)
{
    // One marker anywhere empties the whole text, not just the marked part.
    if (text.contains(QLatin1String(kUserNameMarker)) || text.contains(QLatin1String(kInternalNameMarker)))
        return QString();
    return text;
}

// With the format "move %1 to %2" and the texts "A" and "top", the sentence is "move A to top" and
// the links are (5, 6) and (10, 13).
QString LcOmRuleText::BuildSentence(const QString &format, const std::vector<QString> &texts,
                                    std::vector<Range> *links)
{
    const int count = int(texts.size());
    // A parameter the format does not mention keeps (-1, -1), so entry i still belongs to
    // parameter i.
    if (links)
        links->assign(texts.size(), Range(-1, -1));
    QString sentence;
    sentence.reserve(format.size());
    for (int i = 0; i < format.size();) {
        if (format[i] != QLatin1Char('%')) {
            sentence += format[i++];
            continue;
        }
        // The whole run of digits after the "%" is one number; a run too
        // long for any parameter count is no placeholder.
        int end = i + 1;
        long long number = 0;
        // QChar::isDigit also accepts digits of other scripts, for which subtracting '0' would
        // give a wrong number; hence the limit to ASCII.
        while (end < format.size() && format[end].isDigit() && format[end].unicode() < 128) {
            // The number stops growing once it is past the count, so a long run cannot overflow,
            // yet its digits are still consumed. With three texts, "%1234" stops at 12 and is
            // copied as it stands.
            if (number <= count)
                number = number * 10 + (format[end].unicode() - '0');
            ++end;
        }
        // A "%" without digits, "%0" and a number above the count are plain text, so "50% off"
        // comes through unchanged.
        if (end == i + 1 || number < 1 || number > count) {
            sentence += format.mid(i, end - i);
            i = end;
            continue;
        }
        const QString &text = texts[size_t(number - 1)];
        // Only the first place of a repeated parameter becomes its link. An empty text gets an
        // empty range, which no character can hit.
        if (links && (*links)[size_t(number - 1)].first < 0)
            (*links)[size_t(number - 1)] = Range(int(sentence.size()), int(sentence.size() + text.size()));
        // The inserted text is not scanned again, so a "%2" inside a value stays as it is.
        sentence += text;
        i = end;
    }
    return sentence;
}

QString LcOmRuleText::RuleSentence(LcOpState *state, LcOpRulePlugin *plugin, LcOpRule *rule,
                                   std::vector<Range> *links)
{
    // Cleared before the early return, so a rule without a template does not keep the links of an
    // earlier sentence.
    if (links)
        links->clear();
    if (!plugin)
        return QString();
    LcUWideStringBuffer format;
    int count = plugin->GetFormatString(&format);
    if (count < 0)
        count = 0;
    std::vector<QString> texts;
    texts.reserve(size_t(count));
    // Markers are removed before the sentence is built, as the link ranges are measured on the
    // text really shown.
    for (int i = 0; i < count; ++i)
        texts.push_back(WithoutMarkers(FormatRuleParam(state, plugin, rule, i, 1)));
    return BuildSentence(FromWide(format.GetString()), texts, links);
}

QString LcOmRuleText::ResString(unsigned id)
{
    LcUWideStringBuffer text;
    // The resource string comes first; the English texts below serve when none is loaded, and an
    // id without one gives an empty string.
    if (LcOmWin32BasicString::LoadResString(id, &text) > 0)
        return FromWide(text.GetString());
    switch (id) {
    case kNewRuleName:
        return QStringLiteral("New rule");
    case kAskSwitchTemplate:
        return QStringLiteral("Choosing another kind of rule loses the values of this one. Go on?");
    case kBadFloat:
        return QStringLiteral("Type a number.");
    case kBadInteger:
        return QStringLiteral("Type a whole number.");
    case kBadLength:
        return QStringLiteral("Type a length.");
    case kBadAngle:
        return QStringLiteral("Type an angle.");
    case kTemplateMissing:
        return QStringLiteral("Not loaded");
    default:
        return QString();
    }
}
