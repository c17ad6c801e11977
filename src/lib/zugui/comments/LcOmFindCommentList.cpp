/*
 * Sorts the find's records and turns them into cell texts. A record owns an iterator and an index,
 * and GetComment looks the comment up through them at each call, so it can be null and its callers
 * check for that. Sort extracts one key per record, orders the keys and writes the record pointers
 * back; GetColumnText takes the name from the iterator and leaves the other columns to
 * GetCommentText.
 */
#include "comments/LcOmFindCommentList.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <ctime>
#include <vector>

#include "comment/LcOpComment.h"
#include "comment/LcOpCommentIt.h"
#include "comment/LcOpCommentList.h"
#include "resource/LcUResource.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideString.h"
#include "string/LcUWideStringBuffer.h"
#include "time/LcUTime.h"

namespace
{

// Indexed by the status number, so the order of the entries is part of their meaning.
constexpr const char *kStatusKeys[] = {"ID_WIN32_COMMENT_MENU_NEW", "ID_WIN32_COMMENT_MENU_ACTIVE",
                                       "ID_WIN32_COMMENT_MENU_APPROVED", "ID_WIN32_COMMENT_MENU_RESOLVED"};

const unsigned short kEmptyText[] = {0};

// One record with its extracted key, so that a comparison reads no
// iterator and the holders' names are asked for once.
struct Keyed
{
    // Borrowed: the list keeps ownership of the record during the sort.
    LcOmOwnedComment *record;
    LcUWideStringBuffer text;
    std::int64_t number = 0;
    std::uint64_t id = 0;
};

const unsigned short *Text(const LcUWideStringBuffer &text)
{
    return text.IsNull() ? kEmptyText : text.GetString();
}

// Fills only the member that Compare reads for this key. A record without a comment keeps an empty
// text or 0 and sorts among those.
void Extract(int by, Keyed *keyed)
{
    const LcOpComment *comment = keyed->record->GetComment();
    switch (by) {
    case LcOmFindCommentList::eSORT_NAME:
        if (LcOpCommentIt *it = keyed->record->GetIterator())
            it->GetText(&keyed->text);
        break;
    case LcOmFindCommentList::eSORT_BODY:
        if (comment)
            comment->GetBody(&keyed->text);
        break;
    case LcOmFindCommentList::eSORT_TIME:
        // The stored time is a signed 32-bit count.
        keyed->number = comment ? std::int64_t(std::int32_t(comment->GetTime())) : 0;
        break;
    case LcOmFindCommentList::eSORT_AUTHOR:
        if (comment)
            comment->GetUser(&keyed->text);
        break;
    case LcOmFindCommentList::eSORT_ID:
        // Kept apart from number because ids are unsigned 64-bit: 9223372036854775808 would turn
        // negative there and sort first.
        keyed->id = comment ? comment->GetId() : 0;
        break;
    case LcOmFindCommentList::eSORT_STATUS:
        keyed->number = comment ? std::int64_t(comment->GetStatus()) : 0;
        break;
    default:
        break;
    }
}

// <0, 0 or >0 as a's key is smaller than, equal to or larger than b's.
int Compare(int by, const Keyed &a, const Keyed &b)
{
    switch (by) {
    case LcOmFindCommentList::eSORT_NAME:
    case LcOmFindCommentList::eSORT_BODY:
    case LcOmFindCommentList::eSORT_AUTHOR:
        return LcUWideString::Stricmp(Text(a.text), Text(b.text));
    case LcOmFindCommentList::eSORT_ID:
        // Compared instead of subtracted: the unsigned difference 1 - 2 would wrap to a huge
        // positive value.
        return a.id < b.id ? -1 : (a.id > b.id ? 1 : 0);
    default:
        return a.number < b.number ? -1 : (a.number > b.number ? 1 : 0);
    }
}

} // namespace

LcOmOwnedComment::~LcOmOwnedComment()
{
    delete m_iterator;
}

const LcOpComment *LcOmOwnedComment::GetComment() const
{
    // Nothing is cached: if the holder's list has become shorter than the index, the answer is
    // null instead of an element past its end.
    if (!m_iterator)
        return nullptr;
    const LcOpCommentList *comments = m_iterator->GetComments();
    if (!comments || m_index < 0 || m_index >= comments->Size())
        return nullptr;
    return (*comments)[m_index];
}

void LcOmFindCommentList::Sort(int by, int ascending)
{
    if (by < eSORT_NAME || by > eSORT_STATUS || Size() < 2)
        return;
    // Keys are read once per record here, not at every comparison.
    std::vector<Keyed> keyed(static_cast<size_t>(Size()));
    for (int i = 0; i < Size(); ++i) {
        keyed[size_t(i)].record = (*this)[i];
        Extract(by, &keyed[size_t(i)]);
    }
    // Both directions are stable, since descending turns the test round instead of reversing the
    // result. With the statuses A=1, B=0, C=1, ascending gives B, A, C and descending A, C, B;
    // sorting by date and then by author keeps each author's comments in date order.
    if (ascending)
        std::stable_sort(keyed.begin(), keyed.end(),
                         [by](const Keyed &a, const Keyed &b) { return Compare(by, a, b) < 0; });
    else
        std::stable_sort(keyed.begin(), keyed.end(),
                         [by](const Keyed &a, const Keyed &b) { return Compare(by, a, b) > 0; });
    // The same pointers go back in another order, none lost or doubled, so each record still has
    // one owner.
    LcOmOwnedComment **records = Begin();
    for (size_t i = 0; i < keyed.size(); ++i)
        records[i] = keyed[i].record;
}

const char *LcOmFindCommentList::StatusKey(int status)
{
    if (status < 0 || status >= int(sizeof kStatusKeys / sizeof kStatusKeys[0]))
        return nullptr;
    return kStatusKeys[status];
}

void LcOmFindCommentList::GetStatusText(int status, LcUWideStringBuffer *text)
{
    const char *key = StatusKey(status);
    if (!key) {
        text->SetFromUTF8String("...");
        return;
    }
    LcUResource::FindString(key, text);
}

void LcOmFindCommentList::GetColumnText(const LcOmOwnedComment &record, int column, LcUStringBuffer *text,
                                        int lineUnits)
{
    text->SetString("");
    if (column == eCOLUMN_NAME) {
        LcUWideStringBuffer wide;
        // The name comes from the holder, so it appears even when the comment can no longer be
        // found. lineUnits is not applied to it.
        if (LcOpCommentIt *it = record.GetIterator())
            it->GetText(&wide);
        if (!wide.IsNull())
            LcUWideString::ExtractMultiString(wide.GetString(), text);
        return;
    }
    if (const LcOpComment *comment = record.GetComment())
        GetCommentText(*comment, column, text, lineUnits);
}

void LcOmFindCommentList::GetCommentText(const LcOpComment &comment, int column, LcUStringBuffer *text,
                                         int lineUnits)
{
    text->SetString("");
    const unsigned short *source = nullptr;
    // Declared outside the switch because source points into it until the end of the method.
    LcUWideStringBuffer status;
    switch (column) {
    case eCOLUMN_BODY:
        source = comment.GetBody();
        break;
    case eCOLUMN_DATE: {
        char buffer[128];
        // The time is narrowed to 32 bits just as the sort key is, so the dates shown agree with
        // the order of a date sort.
        if (LcUTime::GetDateTimeFormat(time_t(std::int32_t(comment.GetTime())), buffer, int(sizeof buffer),
                                       1))
            text->SetString(buffer);
        return;
    }
    case eCOLUMN_AUTHOR:
        source = comment.GetUser();
        break;
    case eCOLUMN_ID: {
        // The longest 64-bit id has 20 digits, which fit with the terminator.
        char buffer[32];
        if (comment.GetId() == 0)
            std::snprintf(buffer, sizeof buffer, "...");
        else
            std::snprintf(buffer, sizeof buffer, "%" PRIu64, comment.GetId());
        text->SetString(buffer);
        return;
    }
    case eCOLUMN_STATUS:
        GetStatusText(int(comment.GetStatus()), &status);
        source = status.GetString();
        break;
    default:
        return;
    }
    if (!source)
        return;
    // No limit asked for: the whole text is converted, line breaks included.
    if (lineUnits <= 0) {
        LcUWideString::ExtractMultiString(source, text);
        return;
    }
    // The terminator is below 0x20 too, so the scan does not run past the end. With a limit of 4
    // and the units a, b, c, D83D, DE00 it stops at 4, after the first half of a pair, and the
    // length drops to 3.
    int length = 0;
    while (length < lineUnits && source[length] >= 0x20 && source[length] != 0x7F)
        ++length;
    // Cut by the limit inside a pair: the pair goes whole.
    if (length == lineUnits && length > 0 && source[length - 1] >= 0xD800 && source[length - 1] <= 0xDBFF)
        --length;
    LcUWideStringBuffer line;
    line.SetString(source, length);
    LcUWideString::ExtractMultiString(line.GetString(), text);
}
