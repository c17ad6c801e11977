// LcOpSelectionSet: a named, saved selection: explicit items or a search,
// with an author, a date and comments.
#pragma once

#include "comment/LcOpCommentList.h"
#include "selection/LcOpImplicitSelection.h"
#include "string/LcUWideString.h"
#include "string/LcUWideStringBuffer.h"

class LcOpSelectionSet
{
public:
    LcOpSelectionSet() = default;
    LcOpSelectionSet(const LcOpSelectionSet &other) = default;
    LcOpSelectionSet &operator=(const LcOpSelectionSet &other) = default;

    // Names, comments (in order), authors, times and contents equal.
    bool operator==(const LcOpSelectionSet &other) const;
    bool operator!=(const LcOpSelectionSet &other) const { return !(*this == other); }

    // The content, WideString author, the comments, Time time, WideString
    // name.
    void WriteContents(LcUWriteStream *stream) const;
    void ReadContents(LcUReadStream *stream, unsigned version);
    // The old layout: author, comments, time (Int32 below format version
    // 5, else Time), name, then the content's old form.
    void WriteContentsTK3(LcUWriteStream *stream, int useRedundantBits, const LcOaPathMap *map) const;
    void ReadContentsTK3(LcUReadStream *stream, LcOaPartition *partition, unsigned version,
                         const LcOaPathMap *map);

    LcOpImplicitSelection m_content;
    LcUWideStringBuffer m_name;
    LcUWideString m_author;
    long m_time = 0;
    LcOpCommentList m_comments;
};
