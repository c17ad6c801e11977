// TestSceneCreator: a scene plug-in of the tests: a name, a version and
// parameter values that a test changes, cross-references resolved by the
// system's resolver, and a count of the references held on it. Lookup by
// name finds the creators a test installed.
#pragma once

#include <string>
#include <vector>

#include "scene/LcOpSceneCreator.h"
#include "scene/LcOpXrefResolver.h"
#include "string/LcUWideString.h"
#include "value/LcOaData.h"

class TestSceneCreator : public LcOpSceneCreator
{
public:
    TestSceneCreator(const char *name, int version) : m_name(name), m_version(version) {}

    const char *GetName() const override { return m_name.c_str(); }
    int GetVersion() const override { return m_version; }
    int GetNumParameters() const override { return (int)m_parameters.size(); }
    const unsigned short *GetParameter(int index, LcOaData *value) const override
    {
        if (index < 0 || index >= (int)m_parameters.size())
            return nullptr;
        *value = m_parameters[(size_t)index];
        static const unsigned short kName[] = {'p', 0};
        return kName;
    }
    int ResolveXRef(const unsigned short *documentName, const unsigned short *baseName,
                    LcUWideString *reference, int noDownload) override
    {
        ++m_resolves;
        return LcOpXrefResolver::Resolve(documentName, baseName, reference, noDownload);
    }
    int IsTarnwickPlugin() const override { return m_tarnwick; }
    void Ref() override { ++m_refs; }
    void Unref() override { --m_refs; }

    std::vector<LcOaData> m_parameters;
    std::string m_name;
    int m_version;
    int m_tarnwick = 0;
    int m_refs = 0;
    int m_resolves = 0;

    // The creators GetByName finds while one is installed.
    static std::vector<TestSceneCreator *> &Installed()
    {
        static std::vector<TestSceneCreator *> installed;
        return installed;
    }
    static LcOpSceneCreator *Find(const char *name)
    {
        for (TestSceneCreator *c : Installed())
            if (name && c->m_name == name)
                return c;
        return nullptr;
    }
};

// Installs creators for lookup by name for the life of a test.
class InstalledCreators
{
public:
    explicit InstalledCreators(std::vector<TestSceneCreator *> creators)
    {
        TestSceneCreator::Installed() = std::move(creators);
        LcOpSceneCreator::SetLookup(&TestSceneCreator::Find);
    }
    ~InstalledCreators()
    {
        LcOpSceneCreator::SetLookup(nullptr);
        TestSceneCreator::Installed().clear();
    }
};
