#pragma once
// ZurenderFileNames: the text rules by which the module's file resolver
// reads the file names that shaders and documents carry, in UTF-8.
//
// Names read from documents may come from another system: backslashes are
// separators, doubled separators are one (a leading "//" names a network
// share and survives), and a scheme of two or more letters before a colon
// makes the name a URL (one letter is a drive). A URL is fetched only over
// http or https and only when no path segment is "..", written plainly or
// percent-encoded, so that a document cannot reach past its server's folder
// by name. Local joins are made lexically and must stay below the folder
// they start from.
#include <string>

class ZurenderFileNames
{
public:
    // The name with "\" as "/" and doubled separators collapsed after the
    // first character; a URL is returned as is.
    static std::string Normalise(const std::string &name);
    // A scheme of two or more characters followed by ":".
    static int IsURL(const std::string &name);
    // A URL whose scheme is http or https (any case).
    static int IsWebURL(const std::string &name);
    // A path segment (between "/", "\", "?" or "#" boundaries) that is ".."
    // once "%2e" is read as ".".
    static int HasDotDotSegment(const std::string &name);
    // A web URL without a ".." segment and without control characters.
    static int IsFetchable(const std::string &url);
    static int IsAbsolute(const std::string &path) { return !path.empty() && path[0] == '/'; }

    // The folder of a path or URL (without the last separator); "" when none.
    static std::string Folder(const std::string &path);
    // The last segment.
    static std::string BaseName(const std::string &path);
    // The path without the extension of its last segment.
    static std::string WithoutExtension(const std::string &path);
    // "<document without extension>_Vistrel_Maps".
    static std::string MapsFolder(const std::string &document);

    // The lexical form of an absolute path: "." dropped, ".." taking the
    // segment before it away; "" when ".." would climb above "/".
    static std::string Lexical(const std::string &path);
    // folder + "/" + relative, kept only when its lexical form stays below
    // folder; "" otherwise (also for an absolute relative or an empty one).
    static std::string JoinBelow(const std::string &folder, const std::string &relative);
    // Whether the lexical form of path is folder itself or below it.
    static int IsBelow(const std::string &folder, const std::string &path);
    // The lexical path of path relative to folder when it lies below it;
    // "" otherwise.
    static std::string RelativeBelow(const std::string &folder, const std::string &path);

private:
    ZurenderFileNames() = delete;
};
