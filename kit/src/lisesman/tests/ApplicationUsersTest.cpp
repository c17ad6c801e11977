// The session manager's application record: the built-in users and groups,
// the login that LI_APPL_USER asks for, logins, passwords, and the identity
// string of control 0x170005, with the word the entity tree's permission
// checks read.
#include "SessionManagerFixture.h"
#include "sn_appl.h"
#include "sn_notfy.h"
#include "sn_sess.h"
#include "sn_strng.h"
#include "ss_state.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace
{

class ApplicationUsersTest : public SessionManagerTest
{
protected:
    void TearDown() override
    {
        SessionManagerTest::TearDown();
        unsetenv("LI_APPL_USER");
        RlApplicationSetAdministratorPassword(nullptr);
    }
    // Starts the kit again with LI_APPL_USER as given (none: unset).
    void Restart(const char *user)
    {
        SessionManagerTest::TearDown();
        if (user)
            setenv("LI_APPL_USER", user, 1);
        else
            unsetenv("LI_APPL_USER");
        SessionManagerTest::SetUp();
    }
    static LtStatus Identity(const char *text)
    {
        LtData d{};
        d.type = LtTypeString;
        d.value.str = text;
        return LiControlSet(0x170005, &d);
    }
};

TEST_F(ApplicationUsersTest, BuiltInUsersAndGroups)
{
    RlApplicationRecord *r = RlApplicationGet();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->versionWord, 0x07040300u);
    EXPECT_EQ(r->language, "english_uk");
    ASSERT_EQ(r->groups.size(), 3u);
    EXPECT_EQ(r->groups[2].name, "Rayloom Staff");
    ASSERT_EQ(r->users.size(), 3u);
    EXPECT_EQ(r->users[0].name, "Administrator");
    EXPECT_EQ(r->users[2].name, "Manager");
    EXPECT_EQ(r->users[2].group, 2u);
    EXPECT_EQ(std::string(r->users[0].password), "") << "no administrator password is built in";
    EXPECT_EQ(RlApplicationAddUser(2, 0, "again"), 0x20000012u);
    EXPECT_EQ(RlApplicationAddGroup(1, "again"), 0x20000012u);
}

// LI_APPL_USER, read as strtoul reads it with base 0: a user without a
// password is logged in, anything else leaves "Guest".
TEST_F(ApplicationUsersTest, EnvironmentUserAtInitialise)
{
    struct Case
    {
        const char *value;
        LtNat32 user, group;
    };
    const Case cases[] = {{nullptr, 1, 1}, {"2", 2, 2},  {"0x2", 2, 2}, {"02", 2, 2},
                          {"0", 1, 1},     {"77", 1, 1}, {"2x", 1, 1},  {"", 1, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(unset)");
        Restart(c.value);
        RlApplicationRecord *r = RlApplicationGet();
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->currentUser, c.user);
        EXPECT_EQ(r->currentGroup, c.group);
        EXPECT_EQ(RlSessionCurrentUser(), c.user | c.group << 22);
    }
    // A user with a password is not logged in by the environment.
    SessionManagerTest::TearDown();
    RlApplicationSetAdministratorPassword("s3cret");
    setenv("LI_APPL_USER", "0", 1);
    SessionManagerTest::SetUp();
    EXPECT_EQ(RlApplicationGet()->currentUser, 1u);
    EXPECT_EQ(RlApplicationLogin(0, "wrong"), 0x20000402u);
    EXPECT_EQ(RlApplicationGet()->currentUser, 1u);
    EXPECT_EQ(RlApplicationLogin(0, "s3cret"), 0u);
    EXPECT_EQ(RlApplicationGet()->currentUser, 0u);
}

TEST_F(ApplicationUsersTest, IdentityStrings)
{
    RlApplicationRecord *r = RlApplicationGet();
    ASSERT_EQ(Identity("Viewer:0:7"), 0u);
    RlApplicationGroup *g = RlApplicationFindGroup(7);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->name, "Viewer");
    RlApplicationUser *u = RlApplicationFindUser(28673);
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(u->name, "Viewer");
    EXPECT_EQ(u->group, 7u);
    EXPECT_EQ(r->currentUser, 28673u);
    EXPECT_EQ(r->currentGroup, 7u);
    EXPECT_EQ(r->applicationGroup, 7u);
    EXPECT_EQ(RlSessionCurrentUser(), 28673u | 7u << 22);
    // A wrong password keeps the user.
    EXPECT_EQ(Identity(":2:0:pw"), 0x20000402u);
    EXPECT_EQ(r->currentUser, 28673u);
    EXPECT_EQ(Identity(":2"), 0u);
    EXPECT_EQ(r->currentUser, 2u);
    EXPECT_EQ(Identity(":99"), 0x20000012u);
    EXPECT_EQ(r->currentUser, 2u);
    // Language and text encoding fields.
    EXPECT_EQ(Identity("::::deutsch:unicode"), 0u);
    EXPECT_EQ(r->language, "deutsch");
    EXPECT_EQ(RlSessionGetTextEncoding(), int(RlEncodingWide));
    EXPECT_EQ(Identity("::::::"), 0u);
    EXPECT_EQ(RlSessionGetTextEncoding(), int(RlEncodingWide)) << "empty fields change nothing";
    EXPECT_EQ(Identity(""), 0x20000012u);
    // A name longer than its field is cut to it.
    const std::string longName(300, 'n');
    ASSERT_EQ(Identity((longName + ":0:9").c_str()), 0u);
    EXPECT_EQ(RlApplicationFindGroup(9)->name.size(), 127u);
}

TEST_F(ApplicationUsersTest, Passwords)
{
    EXPECT_EQ(RlApplicationSetUserPassword(1, nullptr, "x"), 0u);
    EXPECT_STREQ(RlApplicationFindUser(1)->password, "") << "Guest's password never changes";
    EXPECT_EQ(RlApplicationSetGroupPassword(1, nullptr, "x"), 0u);
    EXPECT_STREQ(RlApplicationFindGroup(1)->password, "");
    EXPECT_EQ(RlApplicationSetUserPassword(2, "", "open sesame"), 0u);
    EXPECT_EQ(RlApplicationSetUserPassword(2, "wrong", "other"), 0x20000402u);
    EXPECT_EQ(RlApplicationLogin(2, nullptr), 0x20000402u);
    EXPECT_EQ(RlApplicationLogin(2, "open sesame"), 0u);
    EXPECT_EQ(RlApplicationSetUserPassword(44, "", "x"), 0x20000012u);
    // A password longer than its field is cut to 19 characters, and the cut
    // form is what a login compares.
    const std::string longer = "abcdefghijklmnopqrstuvwxyz";
    EXPECT_EQ(RlApplicationSetUserPassword(2, "open sesame", longer.c_str()), 0u);
    EXPECT_EQ(std::string(RlApplicationFindUser(2)->password), longer.substr(0, 19));
    EXPECT_EQ(RlApplicationLogin(2, longer.substr(0, 19).c_str()), 0u);
    EXPECT_EQ(RlApplicationLogin(2, longer.substr(0, 18).c_str()), 0x20000402u);
    EXPECT_EQ(RlApplicationSetGroup(2, nullptr), 0u);
    EXPECT_EQ(RlApplicationSetGroupPassword(2, "", "g"), 0u);
    EXPECT_EQ(RlApplicationSetGroup(2, "h"), 0x20000402u);
    EXPECT_EQ(RlApplicationSetGroup(5, nullptr), 0x20000012u);
}

struct ToldDiagnostic
{
    LtNat32 kind, number;
    std::string text;
    std::vector<LtData> arguments;
    std::string argumentText;
};

std::vector<ToldDiagnostic> g_toldDiagnostics;
int g_diagnosticAnswer = 0;
bool g_raiseWhileTold = false;

// The application: keeps what it is told and, when asked, reports a kit
// diagnostic of its own while it is told of one.
int DiagnosticApplication(void *, LtNat32 kind, LtNat32 number, const char *text, LtData *,
                          const LtData *arguments, LtNat32 count)
{
    ToldDiagnostic told{kind, number, text ? text : "", {arguments, arguments + count}, ""};
    if (count > 3 && arguments[3].type == LtTypeString && arguments[3].value.str)
        told.argumentText = arguments[3].value.str;
    g_toldDiagnostics.push_back(told);
    if (g_raiseWhileTold) {
        LiDiagnosticBegin(0x20000000, 944, 73);
        LiDiagnosticEnd();
    }
    return g_diagnosticAnswer;
}

// Once the manager is open, the session's handler holds the kit's diagnostic
// slot: a diagnostic reaches the application as notification 16 of group 0
// with (status, module, message number, the formatter's text), and the
// application's answer is the result. One raised while the application is
// told goes to the handler that was there before, not round again.
TEST_F(ApplicationUsersTest, KitDiagnosticsAreToldAsNotification16OnceTheManagerIsOpen)
{
    ASSERT_EQ(LiCallBackGet(0x10000), reinterpret_cast<LtFunc>(RecordDiagnostic));
    UseShippedShaderIndex();
    ASSERT_EQ(LiSessionManagerInitialise(0), 0u);
    EXPECT_EQ(LiCallBackGet(0x10000), reinterpret_cast<LtFunc>(RlApplicationDiagnosticCallback));
    ASSERT_EQ(RlSessionSetMessageHandler(nullptr, reinterpret_cast<LtFunc>(DiagnosticApplication)), 0u);
    struct Case
    {
        const char *what;
        int answer;
        bool raiseWhileTold;
    };
    for (const Case &c : {Case{"answered 0", 0, false}, Case{"answered 5", 5, false},
                          Case{"a diagnostic raised while told", 0, true}}) {
        SCOPED_TRACE(c.what);
        g_toldDiagnostics.clear();
        g_diagnosticAnswer = c.answer;
        g_raiseWhileTold = c.raiseWhileTold;
        Recorded().clear();
        LiDiagnosticBegin(0x20000000, 943, 73);
        LiDiagnosticNat32(7);
        LiDiagnosticString("Lamp");
        const LtStatus result = LiDiagnosticEnd();
        g_raiseWhileTold = false;
        EXPECT_EQ(result, static_cast<LtStatus>(c.answer));
        ASSERT_EQ(g_toldDiagnostics.size(), 1u);
        const ToldDiagnostic &told = g_toldDiagnostics[0];
        EXPECT_EQ(told.kind, 0u);
        EXPECT_EQ(told.number, 16u);
        ASSERT_EQ(told.arguments.size(), 4u);
        EXPECT_EQ(told.arguments[0].value.n32, 0x20000000u);
        EXPECT_EQ(told.arguments[1].value.n32, 73u);
        EXPECT_EQ(told.arguments[2].value.n32, 943u);
        LtData expected[2] = {RlDataNat32(7), RlDataText("Lamp")};
        char text[512];
        ASSERT_EQ(RlDiagnosticFormatMessage(text, sizeof text, 0x20000000, 943, 73, 2, expected), 0u);
        EXPECT_EQ(told.argumentText, text);
        EXPECT_NE(told.argumentText.find("Lamp"), std::string::npos) << told.argumentText;
        EXPECT_EQ(told.text,
                  "KIVO(status[0x20000000], module[73], code[943]):\n   " + std::string(text) + "\n");
        if (c.raiseWhileTold) {
            ASSERT_EQ(Recorded().size(), 1u);
            EXPECT_EQ(Recorded()[0].message, 944u);
        } else {
            EXPECT_TRUE(Recorded().empty());
        }
    }
    // A severity the kit's setting hides formats to no text and is not told.
    g_toldDiagnostics.clear();
    Recorded().clear();
    const LtData errorsOnly = RlDataNat32(0x40000000u);
    ASSERT_EQ(LiControlSet(0x10003, &errorsOnly), 0u);
    LiDiagnosticBegin(0x20000000, 943, 73);
    EXPECT_EQ(LiDiagnosticEnd(), 0u);
    EXPECT_TRUE(g_toldDiagnostics.empty());
    EXPECT_TRUE(Recorded().empty());
    RlSessionSetMessageHandler(nullptr, nullptr);
}

} // namespace
