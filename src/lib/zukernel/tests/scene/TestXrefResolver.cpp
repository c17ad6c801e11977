// Resolution of model and cross-reference names: a local document finds its
// files beside it or in the folders above; a document opened from a web
// address resolves only relative names inside its own origin, so that a
// name stored in a downloaded document never reaches a local path.
#include <ftw.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "scene/LcOpSceneRef.h"
#include "scene/LcOpXrefResolver.h"
#include "string/LcUWideString.h"

namespace
{

std::u16string W(const std::string &s)
{
    return std::u16string(s.begin(), s.end());
}

const unsigned short *U(const std::u16string &s)
{
    return reinterpret_cast<const unsigned short *>(s.c_str());
}

std::string N(const unsigned short *s)
{
    std::string out;
    for (; s && *s; ++s)
        out.push_back((char)*s);
    return out;
}

class XrefResolverTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const char *tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/zukernel-xref-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
        mkdir((m_root + "/site").c_str(), 0700);
        mkdir((m_root + "/site/docs").c_str(), 0700);
        mkdir((m_root + "/site/parts").c_str(), 0700);
        std::ofstream(m_root + "/site/parts/pump.obj") << "v";
        std::ofstream(m_root + "/site/docs/plant.tkd") << "d";
        std::ofstream(m_root + "/secret.txt") << "s";
    }
    void TearDown() override
    {
        LcOpXrefResolver::SetHook(nullptr);
        nftw(
            m_root.c_str(),
            [](const char *p, const struct stat *, int, struct FTW *) { return std::remove(p); }, 16,
            FTW_DEPTH | FTW_PHYS);
    }
    std::string m_root;
};

TEST_F(XrefResolverTest, LocalDocumentFindsFilesBesideAndAbove)
{
    std::string doc = m_root + "/site/docs/plant.tkd";
    struct Case
    {
        std::string reference;
        int status;
        std::string found;
    };
    const std::vector<Case> cases = {
        {"parts/pump.obj", LcOpXrefResolver::eXREF_RESOLVED, m_root + "/site/parts/pump.obj"},
        {"parts\\pump.obj", LcOpXrefResolver::eXREF_RESOLVED, m_root + "/site/parts/pump.obj"},
        // An absolute name from another machine: its trailing folders are
        // looked for around the document.
        {"/old/server/parts/pump.obj", LcOpXrefResolver::eXREF_RESOLVED, m_root + "/site/parts/pump.obj"},
        {m_root + "/site/parts/pump.obj", LcOpXrefResolver::eXREF_RESOLVED, m_root + "/site/parts/pump.obj"},
        {"parts/valve.obj", LcOpXrefResolver::eXREF_NOT_FOUND, ""},
        {"", LcOpXrefResolver::eXREF_NOT_FOUND, ""},
    };
    for (const Case &c : cases) {
        LcUWideString ref(U(W(c.reference)));
        EXPECT_EQ(LcOpXrefResolver::Resolve(U(W(doc)), U(W(doc)), &ref, 0), c.status) << c.reference;
        if (c.status == LcOpXrefResolver::eXREF_RESOLVED) {
            EXPECT_EQ(N(ref.GetString()), c.found) << c.reference;
        }
    }
}

TEST_F(XrefResolverTest, RemoteDocumentResolvesOnlyInsideItsOrigin)
{
    // The hook stands in for the application's resolution: it sees only
    // what the confinement lets through and accepts it.
    static std::vector<std::string> seen;
    seen.clear();
    LcOpXrefResolver::SetHook(
        [](const unsigned short *, const unsigned short *, LcUWideString *reference, int) {
            seen.push_back(N(reference->GetString()));
            return (int)LcOpXrefResolver::eXREF_RESOLVED;
        });
    const std::string doc = "http://models.example:8080/site/docs/plant.tkd";
    struct Case
    {
        std::string reference;
        int status;
        std::string url;
    };
    const std::vector<Case> cases = {
        {"pump.obj", LcOpXrefResolver::eXREF_RESOLVED, "http://models.example:8080/site/docs/pump.obj"},
        {"../parts/pump.obj", LcOpXrefResolver::eXREF_RESOLVED,
         "http://models.example:8080/site/parts/pump.obj"},
        {"..\\parts\\pump.obj", LcOpXrefResolver::eXREF_RESOLVED,
         "http://models.example:8080/site/parts/pump.obj"},
        {"http://models.example:8080/other/a.obj", LcOpXrefResolver::eXREF_RESOLVED,
         "http://models.example:8080/other/a.obj"},
        {"../../../secret.txt", LcOpXrefResolver::eXREF_FAILED, ""},
        {m_root + "/secret.txt", LcOpXrefResolver::eXREF_FAILED, ""},
        {"\\etc\\passwd", LcOpXrefResolver::eXREF_FAILED, ""},
        {"file:///etc/passwd", LcOpXrefResolver::eXREF_FAILED, ""},
        {"C:\\models\\pump.obj", LcOpXrefResolver::eXREF_FAILED, ""},
        {"http://elsewhere.example/pump.obj", LcOpXrefResolver::eXREF_FAILED, ""},
        {"%2e%2e/%2e%2e/%2e%2e/secret.txt", LcOpXrefResolver::eXREF_FAILED, ""},
        {"docs/..", LcOpXrefResolver::eXREF_FAILED, ""},
    };
    for (const Case &c : cases) {
        seen.clear();
        LcUWideString ref(U(W(c.reference)));
        EXPECT_EQ(LcOpXrefResolver::Resolve(U(W(doc)), U(W(doc)), &ref, 0), c.status) << c.reference;
        if (c.status == LcOpXrefResolver::eXREF_RESOLVED) {
            EXPECT_EQ(N(ref.GetString()), c.url) << c.reference;
            EXPECT_EQ(seen, std::vector<std::string>{c.url}) << c.reference;
        } else {
            EXPECT_TRUE(seen.empty()) << c.reference;
            EXPECT_EQ(N(ref.GetString()), c.reference) << c.reference;
        }
    }
    // A hook that answers with a local path for a remote document is not believed.
    LcOpXrefResolver::SetHook(
        [](const unsigned short *, const unsigned short *, LcUWideString *reference, int) {
            static const char16_t kLocal[] = u"/etc/passwd";
            *reference = reinterpret_cast<const unsigned short *>(kLocal);
            return (int)LcOpXrefResolver::eXREF_RESOLVED;
        });
    LcUWideString ref(U(W("pump.obj")));
    EXPECT_EQ(LcOpXrefResolver::Resolve(U(W(doc)), U(W(doc)), &ref, 0), LcOpXrefResolver::eXREF_FAILED);
    EXPECT_EQ(N(ref.GetString()), "pump.obj");
}

TEST_F(XrefResolverTest, RemoteDocumentTakesAnAbsoluteLocalNameRelativeToWhereItWasSaved)
{
    // A review saved at a local path names its models by the paths they had
    // then; opened from a server it finds them at the same place relative to
    // its address. The files exist on this disk, and are still not opened:
    // every answer is an address of the document's origin.
    static std::vector<std::string> seen;
    LcOpXrefResolver::SetHook(
        [](const unsigned short *, const unsigned short *, LcUWideString *reference, int) {
            seen.push_back(N(reference->GetString()));
            return (int)LcOpXrefResolver::eXREF_RESOLVED;
        });
    const std::string doc = "http://models.example:8080/site/docs/review.tkf";
    const std::string saved = m_root + "/site/docs/review.tkf";
    struct Case
    {
        std::string savedName;
        std::string reference;
        int status;
        std::string url;
    };
    const std::vector<Case> cases = {
        {saved, m_root + "/site/docs/plant.tkd", LcOpXrefResolver::eXREF_RESOLVED,
         "http://models.example:8080/site/docs/plant.tkd"},
        {saved, m_root + "/site/parts/pump.obj", LcOpXrefResolver::eXREF_RESOLVED,
         "http://models.example:8080/site/parts/pump.obj"},
        {saved, m_root + "/site/docs/./sub/../plant.tkd", LcOpXrefResolver::eXREF_RESOLVED,
         "http://models.example:8080/site/docs/plant.tkd"},
        // Relative names are joined as before, whatever the saved name.
        {saved, "plant.tkd", LcOpXrefResolver::eXREF_RESOLVED,
         "http://models.example:8080/site/docs/plant.tkd"},
        // Above the site's root on the server: refused.
        {saved, m_root + "/../../../../../../../secret.txt", LcOpXrefResolver::eXREF_FAILED, ""},
        {saved, "/etc/passwd", LcOpXrefResolver::eXREF_FAILED, ""},
        // Without a local saved name there is nothing to take it relative to.
        {doc, m_root + "/site/docs/plant.tkd", LcOpXrefResolver::eXREF_FAILED, ""},
        {"", m_root + "/site/docs/plant.tkd", LcOpXrefResolver::eXREF_FAILED, ""},
        {"docs/review.tkf", m_root + "/site/docs/plant.tkd", LcOpXrefResolver::eXREF_FAILED, ""},
        {"file://" + saved, m_root + "/site/docs/plant.tkd", LcOpXrefResolver::eXREF_FAILED, ""},
        // A backslash path is no local path here.
        {saved, "\\site\\docs\\plant.tkd", LcOpXrefResolver::eXREF_FAILED, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.savedName + " " + c.reference);
        seen.clear();
        LcUWideString ref(U(W(c.reference)));
        EXPECT_EQ(LcOpXrefResolver::Resolve(U(W(c.savedName)), U(W(doc)), &ref, 0), c.status);
        if (c.status == LcOpXrefResolver::eXREF_RESOLVED) {
            EXPECT_EQ(N(ref.GetString()), c.url);
            EXPECT_EQ(seen, std::vector<std::string>{c.url});
        } else {
            EXPECT_TRUE(seen.empty());
            EXPECT_EQ(N(ref.GetString()), c.reference);
        }
    }
}

TEST_F(XrefResolverTest, SceneReferenceThatCannotBeFoundIsEmptied)
{
    std::string doc = m_root + "/site/docs/plant.tkd";
    LcOpSceneRef found, lost, remote;
    found.SetFilename(U(W("parts/pump.obj")));
    lost.SetFilename(U(W("parts/valve.obj")));
    remote.SetFilename(U(W(m_root + "/secret.txt")));
    found.Resolve(U(W(doc)), U(W(doc)));
    lost.Resolve(U(W(doc)), U(W(doc)));
    remote.Resolve(U(W("https://models.example/x.tkd")), U(W("https://models.example/x.tkd")));
    EXPECT_EQ(N(found.GetFilename().GetString()), m_root + "/site/parts/pump.obj");
    EXPECT_TRUE(lost.GetFilename().IsNull());
    EXPECT_TRUE(remote.GetFilename().IsNull());
}

} // namespace
