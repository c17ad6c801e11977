#pragma once
// LfNotifyCallback: the kit's session-notification callback while the
// framework runs. Diagnostics, warnings, errors, questions, file and string
// requests, interrupt queries, entity notifications and progress reports
// arrive here; the host's callback handler is asked first. Questions and
// dialogs raised on a kit thread are shown on the GUI thread, which the
// calling thread waits for.
#include "lisystem.h"

#include <string>
#include <vector>

int LfNotifyCallback(void *entity, LtNat32 group, LtNat32 id, const char *text, LtData *out,
                     const LtData *args, LtNat32 count);

// The number of progress levels open for the calling thread's kind.
int LfNotifyProgressDepth();

// A file filter in the kit's form, pairs of "description|pattern|", as the
// file dialog's filters ("description (pattern)"); "All Files (*.*)" when
// the filter is null or empty. Pieces without a pattern are left out.
std::vector<std::string> LfFileFilterList(const char *filter);
// The 1-based filter whose pattern holds the extension of fileName (after
// its first '.', else defaultExtension), compared without regard to case;
// 0 when none does, or when filter or file name is empty.
int LfFileFilterChoice(const char *filter, const char *fileName, const char *defaultExtension);
