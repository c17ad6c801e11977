// The sentence of a rule: whole placeholder numbers replaced in one pass
// (twelve parameters, out of order, texts that hold placeholders, numbers
// that name no parameter), the links at the first place of each parameter,
// and the sentence of the tests' templates through FormatRuleDescription,
// with quoted texts, placeholders, list entries and marker names.
#include <gtest/gtest.h>

#include <memory>

#include "RuleTestSupport.h"
#include "name/LcOaName.h"
#include "rule/LcOpRule.h"
#include "rules/LcOmRuleEditDlg.h"
#include "rules/LcOmRuleText.h"

namespace
{

using ruletest::Q;
using ruletest::W;

struct SentenceCase
{
    const char *m_format;
    std::vector<const char *> m_texts;
    const char *m_sentence;
    std::vector<LcOmRuleText::Range> m_links;
};

TEST(RuleSentence, WholePlaceholderNumbersAreReplacedInOnePass)
{
    const std::vector<const char *> twelve = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l"};
    const SentenceCase cases[] = {
        // "%10" to "%12" are parameters 10 to 12, not parameter 1 and a digit.
        {"%1 %2 %3 %4 %5 %6 %7 %8 %9 %10 %11 %12",
         twelve,
         "a b c d e f g h i j k l",
         {{0, 1},
          {2, 3},
          {4, 5},
          {6, 7},
          {8, 9},
          {10, 11},
          {12, 13},
          {14, 15},
          {16, 17},
          {18, 19},
          {20, 21},
          {22, 23}}},
        {"%12%1%10",
         twelve,
         "laj",
         {{1, 2},
          {-1, -1},
          {-1, -1},
          {-1, -1},
          {-1, -1},
          {-1, -1},
          {-1, -1},
          {-1, -1},
          {-1, -1},
          {2, 3},
          {-1, -1},
          {0, 1}}},
        // Out of order: each link where its own text ends up.
        {"move %2 to %1", {"there", "this"}, "move this to there", {{13, 18}, {5, 9}}},
        // A text holding a placeholder is not searched again.
        {"%1 and %2", {"%2", "two"}, "%2 and two", {{0, 2}, {7, 10}}},
        // Numbers that name no parameter stay as written; only the first
        // place of a parameter is its link.
        {"%0 %3 %1 %100 % %%1 %1", {"x", "y"}, "%0 %3 x %100 % %x x", {{6, 7}, {-1, -1}}},
        {"%1 is 10%", {"ten"}, "ten is 10%", {{0, 3}}},
        {"%99999999999999999999 %2", {"x", "y"}, "%99999999999999999999 y", {{-1, -1}, {22, 23}}},
        {"no parameters", {}, "no parameters", {}},
    };
    for (const SentenceCase &c : cases) {
        std::vector<QString> texts;
        for (const char *t : c.m_texts)
            texts.push_back(QString::fromUtf8(t));
        std::vector<LcOmRuleText::Range> links;
        EXPECT_EQ(LcOmRuleText::BuildSentence(QString::fromUtf8(c.m_format), texts, &links).toStdString(),
                  c.m_sentence)
            << c.m_format;
        EXPECT_EQ(links, c.m_links) << c.m_format;
    }
}

class RuleText : public ruletest::RuleFixture
{};

TEST_F(RuleText, TheTemplatesSentencesShowQuotesPlaceholdersEntriesAndNoMarkers)
{
    LcOpRulePlugin *pair = Template(ruletest::kPair);
    std::unique_ptr<LcOpRule> rule(pair->RuleFactory(m_kernel.get()));
    LcUWideStringBuffer sentence;
    // Unset: the placeholders, the quoted one in quotes.
    EXPECT_EQ(LcOmRuleEditDlg::FormatRuleDescription(m_kernel.get(), pair, rule.get(), &sentence), 1);
    EXPECT_EQ(Q(sentence.GetString()), QStringLiteral("Colour items named 'a name' with a value"));
    rule->GetParam(0)->EditValue().SetWideString(W(u"Pipe %2"));
    rule->GetParam(1)->EditValue().SetFloat(3);
    LcOmRuleEditDlg::FormatRuleDescription(m_kernel.get(), pair, rule.get(), &sentence);
    EXPECT_EQ(Q(sentence.GetString()), QStringLiteral("Colour items named 'Pipe %2' with 3.00"));
    // Without the placeholder flag the text is not quoted.
    EXPECT_EQ(LcOmRuleText::FormatRuleParam(m_kernel.get(), pair, rule.get(), 0, 0),
              QStringLiteral("Pipe %2"));

    // A list entry by index; an index that is no entry shows nothing.
    LcOpRulePlugin *other = Template(ruletest::kOther);
    std::unique_ptr<LcOpRule> turn(other->RuleFactory(m_kernel.get()));
    turn->GetParam(0)->EditValue().SetInt32(1);
    EXPECT_EQ(LcOmRuleText::FormatRuleParam(m_kernel.get(), other, turn.get(), 0, 1),
              QStringLiteral("right"));
    for (int index : {-1, 2, 1000000}) {
        turn->GetParam(0)->EditValue().SetInt32(index);
        EXPECT_EQ(LcOmRuleText::FormatRuleParam(m_kernel.get(), other, turn.get(), 0, 1), QString()) << index;
    }

    // Twelve parameters: the eight defaults and four set values, each in
    // its own place.
    LcOpRulePlugin *twelve = Template(ruletest::kTwelve);
    std::unique_ptr<LcOpRule> many(twelve->RuleFactory(m_kernel.get()));
    ASSERT_EQ(many->GetNumParams(), 12);
    LcOmRuleEditDlg::FormatRuleDescription(m_kernel.get(), twelve, many.get(), &sentence);
    EXPECT_EQ(Q(sentence.GetString()), QStringLiteral("f i l a 105 106 107 108 109 110 111 112"));
    many->GetParam(0)->EditValue().SetFloat(0.5);
    many->GetParam(1)->EditValue().SetInt32(-7);
    LcOmRuleEditDlg::FormatRuleDescription(m_kernel.get(), twelve, many.get(), &sentence);
    EXPECT_TRUE(Q(sentence.GetString()).endsWith(QStringLiteral(" l a 105 106 107 108 109 110 111 112")))
        << Q(sentence.GetString()).toStdString();
    EXPECT_TRUE(Q(sentence.GetString()).startsWith(QStringLiteral("0")))
        << Q(sentence.GetString()).toStdString();
    EXPECT_TRUE(Q(sentence.GetString()).contains(QStringLiteral(" -7 l ")));

    // A name the user gave half of shows its marker half as nothing.
    rule->GetParam(0)->EditValue().SetName(new LcOaName(W(u"LcOmRuleParam_UserName"), "pipe"));
    LcOmRuleEditDlg::FormatRuleDescription(m_kernel.get(), pair, rule.get(), &sentence);
    EXPECT_EQ(Q(sentence.GetString()), QStringLiteral("Colour items named  with 3.00"));
}

} // namespace
