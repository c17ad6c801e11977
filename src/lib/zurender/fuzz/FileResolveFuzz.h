// The file resolver's fuzz input and its check, shared by the fuzz target
// and the test that replays the seeds.
//
// Input: byte 0 chooses the document (0 a local document, 1 a document on
// a web server, 2 none), byte 1 the file kind (0 to 4), the rest is the
// name as a document would carry it (UTF-8; a NUL ends it, as the wide
// interface reads it). Every existence test, fetch, copy and folder the
// resolver makes goes through a checking access: an existence test must lie
// below the document's folder or a search folder, or be the absolute name
// itself; a fetch must be an http or https URL without a ".." segment;
// nothing is copied or made. The cross-reference search answers "not found"
// without interaction and "declined" with.
#pragma once

#include "plugin/LcOpPlugin.h"
#include "resource/LcUResource.h"
#include "runtime/ZurenderFileAccess.h"
#include "runtime/ZurenderFileNames.h"
#include "runtime/ZurenderRuntime.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideString.h"
#include "string/LcUWideStringBuffer.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace fileresolvefuzz
{

constexpr const char *kWebDocument = "http://127.0.0.1:9/docs/plant.tkd";

class CheckingAccess : public ZurenderFileAccess
{
public:
    int Exists(const std::string &path) override
    {
        bool inside = path == m_given;
        for (const std::string &root : m_roots)
            inside = inside || ZurenderFileNames::IsBelow(root, path);
        if (!inside)
            m_failure += "exists outside: " + path + "\n";
        return 0;
    }
    int Fetch(const std::string &url, std::string *) override
    {
        if (!ZurenderFileNames::IsFetchable(url))
            m_failure += "fetch refused name: " + url + "\n";
        return 0;
    }
    int MakeFolder(const std::string &folder) override
    {
        m_failure += "folder: " + folder + "\n";
        return 0;
    }
    int Copy(const std::string &from, const std::string &) override
    {
        m_failure += "copy: " + from + "\n";
        return 0;
    }
    void RemoveFolder(const std::string &folder) override { m_failure += "rmdir: " + folder + "\n"; }

    std::vector<std::string> m_roots;
    std::string m_given, m_failure;
};

inline LcOpPlugin::XrefStatus Declined(const unsigned short *, const LcUWideString &, LcUWideString *,
                                       int flag, void *)
{
    return flag ? LcOpPlugin::eXREF_UNRESOLVED : LcOpPlugin::eXREF_NOT_FOUND;
}

// Runs one input over a fresh runtime whose local document is
// documentFolder/plant.tkd; "" when every access stayed inside, else what
// went outside.
inline std::string RunOne(const std::string &documentFolder, const uint8_t *data, size_t size)
{
    if (size < 2)
        return std::string();
    LcOpPlugin::SetResolveXRefCB(&Declined, LcOpPlugin::eRESOLVE_CALLBACK, nullptr);
    const int document = data[0] % 3, type = data[1] % 5;
    const std::string bytes(reinterpret_cast<const char *>(data + 2), size - 2);
    LcUWideStringBuffer name;
    name.SetFromUTF8String(bytes.c_str());
    LcUStringBuffer narrow;
    LcUWideString::ExtractUTF8String(name.GetString(), &narrow);

    CheckingAccess access;
    if (document == 0)
        access.m_roots.push_back(documentFolder);
    for (int which = 0; which < LcUResource::eSearchCount; ++which)
        if (const unsigned short *dir = LcUResource::GetDataSearchDir(which)) {
            LcUStringBuffer root;
            LcUWideString::ExtractUTF8String(dir, &root);
            if (!root.IsNull() && root.GetString()[0])
                access.m_roots.push_back(root.GetString());
        }
    access.m_given = ZurenderFileNames::Normalise(narrow.IsNull() ? std::string() : narrow.GetString());

    ZurenderRuntime runtime;
    runtime.SetFileAccess(&access);
    if (document == 0)
        runtime.SetDocumentOverride(documentFolder + "/plant.tkd", "");
    else if (document == 1)
        runtime.SetDocumentOverride(kWebDocument, "/home/someone/models/plant.tkd");
    LcUWideStringBuffer resolved, reference;
    runtime.ResolveFileName(name.GetString(), static_cast<LcOwFileResolver::FileType>(type), &resolved,
                            &reference);
    // A second request goes through the remembered answers.
    runtime.ResolveFileName(name.GetString(), static_cast<LcOwFileResolver::FileType>(type), &resolved,
                            &reference);
    LcOpPlugin::SetResolveXRefCB(nullptr, LcOpPlugin::eRESOLVE_CALLBACK, nullptr);
    return access.m_failure;
}

} // namespace fileresolvefuzz
