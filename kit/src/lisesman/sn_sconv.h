// Older session files hold a directory instead of a session; restoring one
// turns it into a session. Internal to the kit.
#pragma once

#include "lisesman.h"

// Makes a session of a directory restored from the file: its "Current"
// keeps the old "Materials" directory as the default container of
// materials, and its "$Current scene" (else a new scene) is the current
// scene. The session is saved over the file at once: the file is replaced
// only once the session is written whole, the older file stays beside it
// as "<name>.bak", and a failed save leaves it untouched and tells the
// application (207). The directory is destroyed in every case. None when
// the directory holds no "Current" (the application hears 203) or no
// "Materials", or when the session cannot be made.
LtEntity RlSessionConvertDirectory(LtEntity directory, const char *sessionName, const char *fileName);
