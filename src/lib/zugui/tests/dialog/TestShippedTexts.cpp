// The dialogs' string table as it is installed beside the libraries: it
// reads, names every text the dialogs look up, and each of its formats
// takes the arguments the code passes.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "dialog/LcOmWin32LocaleText.h"
#include "resource/LcUResource.h"
#include "resource/LcUResourceParser.h"
#include "string/LcUWideString.h"

namespace
{

// Views a u"" literal as the unsigned short text that the library's calls take. Nothing is copied,
// so the result lives as long as the literal does. The cast relies on both types being 16 bits
// wide.
const unsigned short *W(const char16_t *text)
{
    return reinterpret_cast<const unsigned short *>(text);
}

// The keys the dialogs look up.
const char *const kKeys[] = {"IDC_WIN32_IDOK",
                             "IDC_WIN32_IDCANCEL",
                             "IDC_WIN32_HELP",
                             "IDS_WIN32_TARNWICK_TITLE",
                             "IDD_WIN32_PUBLISH_DLG",
                             "IDC_WIN32_PUBDLG_TITLE_STATIC",
                             "IDC_WIN32_PUBDLG_SUBJECT_STATIC",
                             "IDC_WIN32_PUBDLG_AUTHOR_STATIC",
                             "IDC_WIN32_PUBDLG_PUBLISHER_STATIC",
                             "IDC_WIN32_PUBDLG_PUBLISHEDFOR_STATIC",
                             "IDC_WIN32_PUBDLG_COPYRIGHT_STATIC",
                             "IDC_WIN32_PUBDLG_KEYWORDS_STATIC",
                             "IDC_WIN32_PUBDLG_COMMENTS_STATIC",
                             "IDC_WIN32_PUBDLG_PASSWORD_STATIC",
                             "IDC_WIN32_PUBDLG_DISPLAY_AT_PASSWORD",
                             "IDC_WIN32_PUBDLG_EXPIRY_DATE_CHECK",
                             "IDC_WIN32_PUBDLG_RESAVE",
                             "IDC_WIN32_PUBDLG_DISPLAY",
                             "IDS_WIN32_PUBDLG_INVALID_EXPIRY_DATE",
                             "IDS_WIN32_REDLINE_TAG_VIEW_FMT",
                             "IDS_WIN32_LINK_TYPE_REFUSED",
                             "IDS_WIN32_FAILED_SHELL_EX",
                             "IDS_WIN32_LINK_REFUSED",
                             "IDS_WIN32_LINK_NO_FILE",
                             "IDS_WIN32_LINK_OUTSIDE",
                             "IDS_WIN32_LINK_EXECUTABLE",
                             "IDS_WIN32_LINK_OPENER_FAILED",
                             "IDS_WIN32_REDLINE_TEXT_ENTER",
                             "IDS_WIN32_REDLINE_TEXT_EDIT",
                             "IDS_WIN32_PUBDLG_NO_DATE",
                             "IDD_WIN32_PASSWORD_DLG",
                             "IDC_WIN32_PWDDLG_PASSWORD_STATIC",
                             "IDC_WIN32_PWDDLG_CONFIRM_STATIC",
                             "IDS_WIN32_PASSWORDS_DO_NOT_MATCH",
                             "IDD_WIN32_CULLING_DLG",
                             "IDC_WIN32_CULLDLG_STATIC1",
                             "IDC_WIN32_CULLDLG_STATIC2",
                             "IDC_WIN32_CULLDLG_STATIC3",
                             "IDC_WIN32_CULLDLG_STATIC4",
                             "IDC_WIN32_CULLDLG_STATIC5",
                             "IDC_WIN32_CULLDLG_STATIC6",
                             "IDC_WIN32_CULLDLG_STATIC7",
                             "IDC_WIN32_CULLDLG_DEFAULTS",
                             "IDC_WIN32_CULLDLG_NEAR_AUTO",
                             "IDC_WIN32_CULLDLG_FAR_AUTO",
                             "IDC_WIN32_CULLDLG_AREA_ENABLE",
                             "IDC_WIN32_CULLDLG_BACKFACE0",
                             "IDC_WIN32_CULLDLG_BACKFACE1",
                             "IDC_WIN32_CULLDLG_BACKFACE2",
                             "IDD_WIN32_CULLING_DLG_INVALID_FLOAT",
                             "IDD_WIN32_XREF_DLG",
                             "IDC_WIN32_XREFDLG_STATIC1",
                             "IDC_WIN32_XREFDLG_IGNORE",
                             "IDC_WIN32_XREFDLG_IGNORE_ALL",
                             "IDC_WIN32_XREFDLG_BROWSE",
                             "IDD_RULE_EDIT_DLG",
                             "IDC_RULE_EDIT_TEMPLATES_STATIC",
                             "IDC_RULE_EDIT_DESCRIPTION_STATIC",
                             "IDC_RULE_EDIT_NAME_STATIC",
                             "IDD_RULE_PARAM_DLG",
                             "IDC_RULE_PARAM_LABEL",
                             "IDD_RULE_LIST_DLG",
                             "IDC_RULE_LIST_NEW",
                             "IDC_RULE_LIST_EDIT",
                             "IDC_RULE_LIST_DELETE",
                             "IDC_RULE_LIST_APPLY",
                             "IDC_WIN32_EDIT_COMMENT_TITLE"};

} // namespace

// Works in three stages that depend on their order: the table is loaded from disk, the texts are
// looked up and their formats compared, and then the keys are removed again. The lookups go
// through static calls, so they see what AddStrings put into the process and need no table object
// passed to them.
TEST(ShippedTexts, TheTableNamesEveryTextAndItsFormatsFitTheirArguments)
{
    // Comes before the first use of the string table and is paired with Terminate at the end.
    LcUResource::Initialise();
    // The std::string around the macro is what makes + join the two parts; the table is taken from
    // the lib folder of the build tree.
    const std::string path = std::string(TK_BINARY_DIR) + "/lib/zugui.name";
    FILE *file = std::fopen(path.c_str(), "r");
    // Stops here when the file can't be opened, since the null pointer would otherwise go on to
    // AddStrings and fclose. The path is printed to show where the table was expected.
    ASSERT_NE(file, nullptr) << path;
    LcUResourceParser parser;
    // Anything but 1 counts as a failed read, and the parser's line number then points at the
    // place in the table. As an EXPECT it lets the test go on, so the file is still closed.
    EXPECT_EQ(LcUResource::AddStrings(file, nullptr, &parser), 1) << parser.GetLineNumber();
    std::fclose(file);

    for (const char *key : kKeys) {
        const unsigned short *text = LcOmWin32LocaleText::Find(key);
        // An EXPECT, so one run reports every missing key instead of stopping at the first.
        EXPECT_NE(text, nullptr) << key;
    }
    // The shipped formats the code passes its arguments to.
    const struct
    {
        const char *key;
        // Stands for the arguments the code passes. It is compared by signature and not by
        // wording, so a fragment is enough: "view %llu" stands for one unsigned long long.
        const char16_t *format;
    } formats[] = {{"IDD_WIN32_CULLING_DLG_INVALID_FLOAT", u"\"%s\" is not a number."},
                   {"IDS_WIN32_PUBDLG_INVALID_EXPIRY_DATE", u"between %d and %d"},
                   {"IDS_WIN32_REDLINE_TAG_VIEW_FMT", u"view %llu"},
                   {"IDS_WIN32_LINK_TYPE_REFUSED", u"\"%s\" is not opened"},
                   {"IDS_WIN32_LINK_REFUSED", u"\"%s\" is not opened"},
                   {"IDS_WIN32_LINK_NO_FILE", u"\"%s\" is not opened"},
                   {"IDS_WIN32_LINK_OUTSIDE", u"\"%s\" is not opened"},
                   {"IDS_WIN32_LINK_EXECUTABLE", u"\"%s\" is not opened"},
                   {"IDS_WIN32_LINK_OPENER_FAILED", u"\"%s\" could not be opened"}};
    for (const auto &f : formats) {
        const unsigned short *text = LcOmWin32LocaleText::Find(f.key);
        // The loop above only reports a missing key and carries on, so a null text can still
        // arrive here and must not reach Signature.
        ASSERT_NE(text, nullptr) << f.key;
        // Declared inside the loop so that each format starts with two empty strings.
        std::string given, wanted;
        // A result other than 1 ends the test, because the comparison below means something only
        // when both signatures were obtained.
        ASSERT_EQ(LcOmWin32LocaleText::Signature(text, &given), 1) << f.key;
        ASSERT_EQ(LcOmWin32LocaleText::Signature(W(f.format), &wanted), 1);
        // A mismatch matters because printf-style formatting trusts the text: with "%s" where the
        // code passes an int, the number would be read as a pointer. For the expiry date, the
        // table's text must give the same signature as "between %d and %d", two ints.
        EXPECT_EQ(given, wanted) << f.key;
    }
    // The table's texts stay in the process; later tests expect none.
    for (const char *key : kKeys)
        LcUResource::RemoveString(key);
    // Comes last, after RemoveString has run for the listed keys.
    LcUResource::Terminate();
}
