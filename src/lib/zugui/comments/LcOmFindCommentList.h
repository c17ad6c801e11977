#pragma once
// LcOmOwnedComment and LcOmFindCommentList: the comments a search found.
//
// A record names one found comment by an iterator standing on its holder
// (a clone the record owns) and the comment's index in that holder's list.
// The list owns its records, and through them their iterators; it sorts
// them by one of the standard keys and gives the standard texts of a
// comment's list columns.

#include <cstdint>

#include "container/LcUOwnPtrVector.h"

class LcOpComment;
class LcOpCommentIt;
class LcUStringBuffer;
class LcUWideStringBuffer;

class LcOmOwnedComment
{
public:
    LcOmOwnedComment() = default;
    // Takes the iterator.
    LcOmOwnedComment(LcOpCommentIt *iterator, int index) : m_iterator(iterator), m_index(index) {}
    ~LcOmOwnedComment();
    // A record that owns its iterator is moved by pointer, never copied.
    LcOmOwnedComment(const LcOmOwnedComment &) = delete;
    LcOmOwnedComment &operator=(const LcOmOwnedComment &) = delete;

    int operator==(const LcOmOwnedComment &other) const
    {
        return m_iterator == other.m_iterator && m_index == other.m_index;
    }
    int operator!=(const LcOmOwnedComment &other) const { return !(*this == other); }

    LcOpCommentIt *GetIterator() const { return m_iterator; }
    int GetIndex() const { return m_index; }
    // The comment the record names; null when the holder has no comment at
    // the index (or the record no iterator).
    const LcOpComment *GetComment() const;

private:
    LcOpCommentIt *m_iterator = nullptr;
    int m_index = 0;
};

class LcOmFindCommentList : public LcUOwnPtrVector<LcOmOwnedComment>
{
public:
    enum SortBy
    {
        eSORT_NAME = 0,
        eSORT_BODY = 1,
        eSORT_TIME = 2,
        eSORT_AUTHOR = 3,
        eSORT_ID = 4,
        eSORT_STATUS = 5
    };
    enum Column
    {
        eCOLUMN_NAME = 0,
        eCOLUMN_BODY = 1,
        eCOLUMN_DATE = 2,
        eCOLUMN_AUTHOR = 3,
        eCOLUMN_ID = 4,
        eCOLUMN_STATUS = 5
    };

    LcOmFindCommentList() = default;
    LcOmFindCommentList(const LcOmFindCommentList &) = delete;
    LcOmFindCommentList &operator=(const LcOmFindCommentList &) = delete;

    // Sorts the records by key, smaller keys first when ascending is
    // non-zero, larger first otherwise; records with equal keys keep their
    // order. Texts compare ignoring case. Any other key leaves the order.
    // A record without a comment sorts as an empty text and 0.
    void Sort(int by, int ascending);

    // The text key of a comment status; null for a value without one.
    static const char *StatusKey(int status);
    // The localised text of a status; "..." for a value without one.
    static void GetStatusText(int status, LcUWideStringBuffer *text);
    // The text a list shows for the record in a column, in the multi-byte
    // code page: the holder's name, the body, the date and time, the
    // author, the id ("..." for 0) or the status ("..." for an unknown
    // value). Empty for a record without a comment (the name excepted) and
    // for an unknown column.
    static void GetColumnText(const LcOmOwnedComment &record, int column, LcUStringBuffer *text,
                              int lineUnits = 0);
    // The same for a comment's own columns (body to status). With lineUnits
    // above 0 only what one list cell can show is converted: a text stops
    // at its first control character and after lineUnits UTF-16 units,
    // never between the two halves of a pair, so a body of megabytes costs
    // no more than its first line.
    static void GetCommentText(const LcOpComment &comment, int column, LcUStringBuffer *text,
                               int lineUnits = 0);
};
