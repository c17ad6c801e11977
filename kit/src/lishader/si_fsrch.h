// Finding an image file along a semicolon-separated list of folders: the
// shading module's texture and environment readers open only regular files
// (a folder, device or pipe is no image, and a pipe could block a reader
// for ever).
#pragma once

#include <string>

namespace rlshade
{

// Whether the path names a regular file.
bool IsRegularFile(const char *path);
// Whether anything at all stands at the path.
bool PathExists(const char *path);
// The name as given when it is a regular file, else the first folder of
// `folders` (separated by ';', a missing '/' supplied) that holds it as a
// regular file; empty when neither does.
std::string SearchRegularFile(const char *name, const char *folders);

} // namespace rlshade
