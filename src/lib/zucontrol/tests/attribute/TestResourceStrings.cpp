// The resource strings object: texts by key with their defaults, text files
// loaded only from the user's private temporary folder, and temporary
// files made exclusively under random names, only where a script may put
// them.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "attribute/tkUResource.h"
#include "file/LcUSysFile.h"
#include "platform/LcUSysFilePosix.h"
#include "string/LcUWideStringBuffer.h"
#include "values/ValueTestKit.h"

namespace
{
LcAuVariant Text(const std::string &s)
{
    return LcAuVariant::Str(s.c_str());
}

LcAuVariant Missing()
{
    LcAuVariant v;
    v.vt = VT_ERROR;
    v.scode = DISP_E_PARAMNOTFOUND;
    return v;
}

class ResourceStrings : public ::testing::Test
{
protected:
    void SetUp() override
    {
        tkUResource *r = tkUResource::Create();
        ASSERT_NE(r, nullptr);
        m_res = LcAuPtr<IDispatch>::Adopt(static_cast<IDispatch *>(r));
        // A folder of the test's own inside the user's private temporary
        // folder, and one outside it.
        std::string base;
        ASSERT_TRUE(LcUSysFilePosix::UserTempDir(&base));
        std::string inside = base + "/zucontrol-res-XXXXXX";
        ASSERT_NE(mkdtemp(inside.data()), nullptr);
        m_inside = inside;
        std::string outside = LcUSysFilePosix::SystemTempDir() + "/zucontrol-res-out-XXXXXX";
        ASSERT_NE(mkdtemp(outside.data()), nullptr);
        m_outside = outside;
    }
    void TearDown() override
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_inside, ignored);
        std::filesystem::remove_all(m_outside, ignored);
        for (const std::string &f : m_made)
            std::filesystem::remove(f, ignored);
    }
    std::string Str(const CallResult &r)
    {
        EXPECT_EQ(r.hr, S_OK) << r.description;
        return r.value.vt == VT_BSTR ? LcAuNarrowBstr(r.value.bstrVal) : "<no text>";
    }
    // A temporary file name; the file is removed when the test ends.
    CallResult MakeTemp(const std::string &prefix, const std::string &ext, LcAuVariant dir)
    {
        CallResult r =
            InvokeName(m_res.Get(), "MakeTempFileName", DISPATCH_METHOD, {Text(prefix), Text(ext), dir});
        if (r.hr == S_OK && r.value.vt == VT_BSTR)
            m_made.push_back(LcAuNarrowBstr(r.value.bstrVal));
        return r;
    }

    LcAuPtr<IDispatch> m_res;
    std::string m_inside, m_outside;
    std::vector<std::string> m_made;
};

TEST_F(ResourceStrings, TextsByKeyAnswerTheirDefaultsWhenNotLoaded)
{
    std::ofstream(m_inside + "/found.name") << "$utf8\nzucontrol_test_found_key=found text\n";
    ASSERT_EQ(
        InvokeName(m_res.Get(), "AddStrings", DISPATCH_METHOD, {Text(m_inside), Missing(), Missing()}).hr,
        S_OK);
    for (bool byName : {true, false}) {
        const DISPID id = IdOf(m_res.Get(), "FindString");
        auto find = [&](const char *key, const char *fallback) {
            return byName
                       ? InvokeName(m_res.Get(), "FindString", DISPATCH_METHOD, {Text(key), Text(fallback)})
                       : InvokeId(m_res.Get(), id, DISPATCH_METHOD, {Text(key), Text(fallback)});
        };
        EXPECT_EQ(Str(find("zucontrol_test_no_such_key", "fallback")), "fallback");
        EXPECT_EQ(Str(find("zucontrol_test_no_such_key", "")), "");
        EXPECT_EQ(Str(find("zucontrol_test_found_key", "fallback")), "found text");
    }
    EXPECT_EQ(InvokeName(m_res.Get(), "HasString", DISPATCH_METHOD, {Text("zucontrol_test_no_such_key")})
                  .value.boolVal,
              VARIANT_FALSE);
    EXPECT_EQ(InvokeName(m_res.Get(), "HasString", DISPATCH_METHOD, {Text("zucontrol_test_found_key")})
                  .value.boolVal,
              VARIANT_TRUE);
    EXPECT_EQ(InvokeName(m_res.Get(), "CurPrimaryLocaleCode", DISPATCH_PROPERTYGET).hr, S_OK);
    EXPECT_EQ(InvokeName(m_res.Get(), "CurSecondaryLocaleCode", DISPATCH_PROPERTYGET).hr, S_OK);
    RunLua({{"res", m_res.Get()}}, R"(
        assert(res:FindString("zucontrol_test_no_such_key", "dflt") == "dflt")
        assert(res:HasString("zucontrol_test_no_such_key") == false)
    )");
}

TEST_F(ResourceStrings, TextFilesLoadOnlyFromThePrivateTemporaryFolder)
{
    for (const std::string &folder : {m_inside, m_outside}) {
        std::ofstream(folder + "/extra.name") << "$utf8\nzucontrol_test_added_key=added text\n";
    }
    // Outside: refused, nothing loaded; a link inside that leads outside
    // is outside too.
    std::filesystem::create_directory_symlink(m_outside, m_inside + "/link");
    for (const std::string &folder : {m_outside, m_inside + "/link", std::string("/etc"), std::string("")}) {
        EXPECT_EQ(
            InvokeName(m_res.Get(), "AddStrings", DISPATCH_METHOD, {Text(folder), Missing(), Missing()}).code,
            508)
            << folder;
    }
    EXPECT_EQ(InvokeName(m_res.Get(), "HasString", DISPATCH_METHOD, {Text("zucontrol_test_added_key")})
                  .value.boolVal,
              VARIANT_FALSE);
    // Inside: loaded, locale codes or not.
    ASSERT_EQ(
        InvokeName(m_res.Get(), "AddStrings", DISPATCH_METHOD, {Text(m_inside), Text("en"), Text("de")}).hr,
        S_OK);
    EXPECT_EQ(Str(InvokeName(m_res.Get(), "FindString", DISPATCH_METHOD,
                             {Text("zucontrol_test_added_key"), Text("none")})),
              "added text");
}

TEST_F(ResourceStrings, TemporaryFilesAreMadeExclusivelyAndOnlyWhereAScriptMayPutThem)
{
    // Two names, two private files made already, inside the folder asked for.
    CallResult a = MakeTemp("scratch", "txt", Text(m_inside));
    CallResult b = MakeTemp("scratch", "txt", Text(m_inside));
    const std::string first = Str(a), second = Str(b);
    EXPECT_NE(first, second);
    for (const std::string &f : {first, second}) {
        EXPECT_EQ(f.rfind(m_inside + "/scratch_" + std::to_string(getpid()) + "_", 0), 0u) << f;
        struct stat st;
        ASSERT_EQ(lstat(f.c_str(), &st), 0) << f;
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(st.st_mode & 0777, 0600u);
    }
    // The auto-delete key: inside the folder CleanAutoDeleteDir empties.
    const std::u16string key(reinterpret_cast<const char16_t *>(LcUSysFile::GetAutoDeleteDirKey()));
    const std::string keyText(key.begin(), key.end());
    const std::string cleaned = Str(MakeTemp("auto", "tmp", Text(keyText)));
    LcUWideStringBuffer autoDir;
    ASSERT_TRUE(LcUSysFile::GetTempDir(LcUSysFile::GetAutoDeleteDirKey(), &autoDir));
    std::string autoFolder;
    for (int i = 0; i < autoDir.GetLength(); ++i)
        autoFolder += static_cast<char>(autoDir.GetString()[i]);
    EXPECT_EQ(cleaned.rfind(autoFolder + "/", 0), 0u) << cleaned;
    ASSERT_EQ(InvokeName(m_res.Get(), "CleanAutoDeleteDir", DISPATCH_METHOD).hr, S_OK);
    EXPECT_FALSE(std::filesystem::exists(cleaned));
    // No folder: the library's own temporary folder.
    EXPECT_EQ(MakeTemp("plain", "dat", Missing()).hr, S_OK);

    // Refused: folders outside the private one, names that climb out.
    std::filesystem::create_directory_symlink(m_outside, m_inside + "/link");
    struct Refusal
    {
        std::string prefix, ext;
        LcAuVariant dir;
    };
    const Refusal refusals[] = {{"x", "txt", Text(m_outside)},
                                {"x", "txt", Text("/etc")},
                                {"x", "txt", Text(m_inside + "/link")},
                                {"../../x", "txt", Text(m_inside)},
                                {"x", "txt/../../y", Text(m_inside)}};
    for (const Refusal &r : refusals)
        EXPECT_EQ(MakeTemp(r.prefix, r.ext, r.dir).code, 508) << r.prefix << " " << r.ext;
    EXPECT_TRUE(std::filesystem::is_empty(m_outside));
    RunLua({{"res", m_res.Get()}}, "local a = res:MakeTempFileName('lua', 'txt', '" + m_inside +
                                       "')\n"
                                       "local b = res:MakeTempFileName('lua', 'txt', '" +
                                       m_inside +
                                       "')\n"
                                       "assert(a ~= b)\n");
}
} // namespace
