// The module's resource, edit and help scopes.
#include "ZurenderTestSupport.h"

#include "element/LcOwVistrelElement.h"
#include "error/LcUError.h"
#include "kernel/LcOpKernel.h"
#include "plugindb/LcOpDB.h"
#include "resource/LcUResource.h"
#include "scope/ZurenderEditScope.h"
#include "scope/ZurenderHelp.h"
#include "scope/ZurenderResourceScope.h"
#include "string/LcUWideStringBuffer.h"
#include "text/LcOmResourceModule.h"
#include "text/LcOmWin32BasicString.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

std::string ModuleName(const LcOmResourceModule *module)
{
    // The "none" text lets a null current module show up in the answer instead of being
    // dereferenced.
    return module ? module->GetName() : "none";
}

// In a child: names folder the plug-in folder, opens a scope of each kind
// and reports which resource module was current inside and after it, and
// the errors posted.
std::string ScopesOver(const std::string &folder)
{
    return RunInChild([&] {
        LcOpDB::LoadPlugins(W(U16(folder)), 0);
        const LcOmResourceModule host("host");
        // A known module is made current before the first scope, so a later "then host" shows that
        // the scope put back what it had found. The handle points at a local of this lambda and
        // must not be used after it returns.
        LcOmWin32SetGResourceHandle(&host);
        ComponentPosts errors(LcOwVistrelElement::GetComponent(), {LcUError::eWARNING});
        std::string text;
        // Both kinds run in one child, the library first, so the second pass shows whether an
        // earlier failure is met again and whether it is posted twice.
        for (int flag : {ZurenderResourceScope::eRESOURCE_LIBRARY, ZurenderResourceScope::eMODULE_INSTANCE}) {
            {
                // The inner braces end the scope's life before the handle is read again; without
                // them the "then" name would still be the one set inside.
                ZurenderResourceScope scope(flag);
                text += std::to_string(scope.IsValid()) + " " + ModuleName(LcOmWin32GetGResourceHandle());
            }
            text += " then " + ModuleName(LcOmWin32GetGResourceHandle()) + "; ";
        }
        for (const std::string &e : errors.texts)
            text += "error: " + e.substr(2) + "; ";
        // This is read after both scopes are gone, so a 1 means the library stays loaded beyond
        // the scope that needed it.
        return text + "loaded " + std::to_string(ZurenderResourceScope::IsResourceLibraryLoaded());
    });
}

TEST(ZurenderResourceScopeTest, SwitchesToTheResourceLibraryOrTheModuleAndBack)
{
    ScratchDir plugins;
    // The macro is joined to its neighbours as adjacent literals, so it must expand to a string
    // literal.
    ASSERT_EQ(std::system(("cp " ZURENDER_RESOURCE_LIBRARY " " + (plugins / "libzurenderres.so")).c_str()),
              0);
    EXPECT_EQ(ScopesOver(plugins.Path()), "1 zurenderres then host; 1 zurender then host; loaded 1");
}

TEST(ZurenderResourceScopeTest, AMissingResourceLibraryFailsTheScopeAndPostsOneErrorButTheHostLivesOn)
{
    ScratchDir plugins;
    // A file that is no library is not taken for one.
    WriteFile(plugins / "libzurenderres.so", "not a library");
    // The scope for the module instance fails as well, though it does not name the library, and
    // the two failures give a single post. Inside a failed scope the host stays current.
    EXPECT_EQ(ScopesOver(plugins.Path()),
              "0 host then host; 0 host then host; error: libzurenderres.so is missing from \"" +
                  plugins.Path() + "\": the materials and lighting module cannot start; loaded 0");
}

// The real kernel, with the titles of the edits it opens kept.
class TitledKernel : public LcOpKernel
{
public:
    void BeginEdit(const char *name) override
    {
        // A std::string cannot be built from null, hence the substitute text. The call is then
        // passed on, so IsEditing reports the real state.
        titles.push_back(name ? name : "(null)");
        LcOpKernel::BeginEdit(name);
    }
    std::vector<std::string> titles;
};

class ZurenderEditScopeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LcOpKernel::Initialise();
        // The title expected by the first edit test comes from this string, so it must be
        // registered before a scope begins an edit.
        LcUResource::AddString("lcowvistrel_res_57", W(u"Vistrel Lights"));
    }
    void TearDown() override
    {
        LcUResource::RemoveString("lcowvistrel_res_57");
        LcOpKernel::Terminate();
    }
};

TEST_F(ZurenderEditScopeTest, BeginOpensOneNamedKernelEditAndEndClosesIt)
{
    // The kernel is declared before the scope and so outlives it, which matters because a scope
    // may close its edit when destroyed.
    TitledKernel kernel;
    ZurenderEditScope scope;
    scope.Begin(&kernel, LcOwVistrelResourceFile::eLIGHTS_ELEMENT_NAME);
    EXPECT_EQ(kernel.IsEditing(), 1);
    EXPECT_EQ(scope.IsOpen(), 1);
    // A second Begin while open opens nothing more.
    scope.Begin(&kernel, LcOwVistrelResourceFile::eVISTREL_ELEMENT_NAME);
    scope.End();
    EXPECT_EQ(kernel.IsEditing(), 0);
    EXPECT_EQ(scope.IsOpen(), 0);
    scope.End();
    // A single title shows that the second Begin never reached the kernel; the second End is
    // called on a scope already closed.
    EXPECT_EQ(kernel.titles, std::vector<std::string>{"Vistrel Lights"});
}

TEST_F(ZurenderEditScopeTest, AScopeLeftOpenClosesItsEdit)
{
    TitledKernel kernel;
    {
        ZurenderEditScope scope;
        scope.Begin(&kernel, LcOwVistrelResourceFile::eLIGHTS_ELEMENT_NAME);
        ZurenderEditScope none;
        // A null kernel is accepted and leaves the scope closed.
        none.Begin(nullptr, LcOwVistrelResourceFile::eLIGHTS_ELEMENT_NAME);
        EXPECT_EQ(none.IsOpen(), 0);
    }
    EXPECT_EQ(kernel.IsEditing(), 0);
}

TEST(ZurenderHelpTest, TheHelpFileIsTheLocalisedVistrelPageOfThePluginFolder)
{
    struct Case
    {
        std::vector<std::string> files;
        std::string expected;
    };
    const Case cases[] = {
        {{"Vistrel.html"}, "Vistrel.html"},
        {{"Vistrel_enu.html"}, "Vistrel_enu.html"},
        {{"Other.html"}, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.files.front());
        ScratchDir plugins;
        for (const std::string &f : c.files)
            WriteFile(plugins / f, "<html></html>");
        const std::string answer = RunInChild([&] {
            LcOpDB::LoadPlugins(W(U16(plugins.Path())), 0);
            LcUWideStringBuffer file;
            ZurenderGetHelpFile(&file);
            return Utf8(file.GetString());
        });
        // An empty expected name stands for no help file, as with Other.html; otherwise the answer
        // is the full path in the scratch folder.
        EXPECT_EQ(answer, c.expected.empty() ? "" : plugins / c.expected);
    }
}

} // namespace
