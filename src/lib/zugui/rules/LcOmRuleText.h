#pragma once
// LcOmRuleText: the texts the rule editors show for a rule: one parameter's
// text (FormatRuleParam), and the template's sentence with its numbered
// placeholders ("%1", "%2" ...) replaced by the parameters' texts
// (BuildSentence).
//
// The sentence is built in one pass over the template: each "%" followed
// by digits is read as one whole number, so "%10" is parameter 10 and never
// parameter 1 followed by a "0", and a parameter's text is never searched
// again, so a text that itself holds "%2" stays as it is. A number outside
// 1 to the parameter count stays in the sentence as written.
//
// A name value that the user gave only half of is filled with one of two
// marker texts; a text holding a marker is shown as empty.

#include <QString>

#include <utility>
#include <vector>

class LcOpRule;
class LcOpRulePlugin;
class LcOpState;
class LcUWideStringBuffer;

class LcOmRuleText
{
public:
    static constexpr const char *kUserNameMarker = "LcOmRuleParam_UserName";
    static constexpr const char *kInternalNameMarker = "LcOmRuleParam_InternalName";

    // The numbered strings of the host's resource module the rule editors
    // show.
    enum : unsigned
    {
        kNewRuleName = 61413,
        kAskSwitchTemplate = 61414,
        kBadFloat = 61416,
        kBadInteger = 61417,
        kBadLength = 61418,
        kBadAngle = 61419,
        kTemplateMissing = 61420
    };
    // The string of the host's resource module, or the shipped English text
    // when the module has none.
    static QString ResString(unsigned id);

    // A link of the sentence: the character offsets of a parameter's text,
    // start and end (end excluded).
    using Range = std::pair<int, int>;

    // The text of parameter index of the rule under its template. With
    // placeholder, an unset value shows the definition's placeholder, and a
    // definition with flag 2 puts the text in single quotes.
    static void FormatRuleParam(LcOpState *state, LcOpRulePlugin *plugin, LcOpRule *rule, int index,
                                LcUWideStringBuffer *text, int placeholder);
    static QString FormatRuleParam(LcOpState *state, LcOpRulePlugin *plugin, LcOpRule *rule, int index,
                                   int placeholder);
    // Empty when the text holds a marker, else the text.
    static QString WithoutMarkers(const QString &text);

    // The sentence of the template with placeholder i + 1 replaced by
    // texts[i]; links (when given) receives one range per parameter, the
    // place of its first placeholder, or (-1, -1) when the template has none.
    static QString BuildSentence(const QString &format, const std::vector<QString> &texts,
                                 std::vector<Range> *links);

    // The template's sentence filled with every parameter's text, the
    // placeholder flag set and markers made empty.
    static QString RuleSentence(LcOpState *state, LcOpRulePlugin *plugin, LcOpRule *rule,
                                std::vector<Range> *links);
};
