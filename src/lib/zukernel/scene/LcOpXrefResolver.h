// LcOpXrefResolver: finds the file a model's cross-reference (or a file
// set's model name) stands for, given the name under which the document was
// saved and the name it is opened under now.
//
// A reference that names a local file is searched for beside the open
// document and in the folders above it, the reference's own trailing
// folders tried in turn, so that a document moved together with its models
// still finds them. A document opened from a web address is treated as
// foreign data: its references resolve only as relative names inside the
// document's own origin (same scheme and host, never above the site's root)
// or as addresses of that origin, never to a local path, and no installed
// resolve hook sees any other reference. An absolute local path that such a
// document stored counts as the name relative to the folder the document
// was saved in, so a review saved beside its models finds them beside it on
// the server; it is never opened on the local disk.
#pragma once

class LcUWideString;

class LcOpXrefResolver
{
public:
    enum XrefStatus
    {
        eXREF_RESOLVED = 0,
        eXREF_FAILED = 1,
        eXREF_NOT_FOUND = 2
    };

    // An application's own resolution (the plug-in layer installs one); it
    // sees local documents' references and the confined references of remote
    // documents.
    using Hook = int (*)(const unsigned short *documentName, const unsigned short *baseName,
                         LcUWideString *reference, int noDownload);

    // Resolves reference in place. documentName is where the document was
    // saved, baseName where it is now. A failure leaves reference as it was
    // (with "\\" turned into "/" for local names).
    static int Resolve(const unsigned short *documentName, const unsigned short *baseName,
                       LcUWideString *reference, int noDownload);
    // The search without the hook.
    static int ResolveDefault(const unsigned short *documentName, const unsigned short *baseName,
                              LcUWideString *reference);

    // The confinement alone, for a document opened from the web address
    // baseName and saved at savedName: reference rewritten as an address of
    // the document's origin (eXREF_RESOLVED), or refused (eXREF_FAILED,
    // reference unchanged). Nothing is looked up, on disk or on the network.
    static int ConfineToOrigin(const unsigned short *savedName, const unsigned short *baseName,
                               LcUWideString *reference);

    static void SetHook(Hook hook);
    static Hook GetHook();

    // 1 when name is a web address (http or https).
    static int IsRemote(const unsigned short *name);

private:
    LcOpXrefResolver() = delete;
};
