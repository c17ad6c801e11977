/*
 * Turns a key name or a numeric id into a resource key, looks that key up and returns the text as
 * a QString. LoadAppText gets its key from LcAmAppTextKey, and a loaded format can then go through
 * LcAmFormatOneText to take in a name. The only data kept here is the constant id table.
 */
#include "LcAmText.h"

#include "resource/LcUResource.h"
#include "string/LcUWideStringBuffer.h"

namespace
{

// One row of the id table. Ids must stay unique: the search does not stop at a match, so a later
// duplicate would win.
struct IdKey
{
    int id;
    const char *key;
};

// The texts that belong to a command or control id.
constexpr IdKey kIdKeys[] = {
    {100, "Amberly_res_ABOUT_TITLE"},
    {1001, "Amberly_res_ABOUT_LINK"},
    {1002, "Amberly_res_ABOUT_STR_04"},
    {13153, "Amberly_res_OPEN_URL_TITLE"},
    {32774, "Amberly_res_LOOK_AROUND"},
    {32775, "Amberly_res_ZOOM"},
    {32778, "Amberly_res_ZOOM_BOX"},
    {32779, "Amberly_res_PAN"},
    {32780, "Amberly_res_EXAMINE"},
    {32782, "Amberly_res_WALK"},
    {32783, "Amberly_res_FLY"},
    {32784, "Amberly_res_TURNTABLE"},
    {32785, "Amberly_res_ORBIT"},
    {32786, "Amberly_res_SAVEDVIEWS"},
    {32790, "Amberly_res_VIEW_ALL"},
    {32791, "Amberly_res_PERSP"},
    {32792, "Amberly_res_ORTHO"},
    {32793, "Amberly_res_ABOUT_STR_01"},
    {32794, "Amberly_res_ABOUT_STR_02"},
    {32795, "Amberly_res_ABOUT_STR_03"},
    {32998, "Amberly_res_ANIM_PLAY"},
    {32999, "Amberly_res_ANIM_STOP"},
    {33000, "Amberly_res_HYPERLINKS"},
    {33001, "Amberly_res_ANIM_PAUSE"},
    {33002, "Amberly_res_COLLISION_DETECTION"},
    {33003, "Amberly_res_GRAVITY"},
    {33004, "Amberly_res_AUTO_CROUCH"},
    {33005, "Amberly_res_THIRD_PERSON"},
    {33006, "Amberly_res_FILE_OPEN_URL"},
    {57601, "Amberly_res_FILE_OPEN"},
    {57664, "Amberly_res_ABOUT"},
    {57665, "Amberly_res_FILE_EXIT"},
    {59392, "Amberly_res_VIEW_TOOLBAR"},
    {59393, "Amberly_res_VIEW_STATUS_BAR"},
};

} // namespace

std::string LcAmAppTextKey(const char *name, int id, bool statusBar)
{
    std::string key;
    // A non-zero id makes name irrelevant: id 32775 with statusBar set gives
    // "Amberly_res_ZOOM_SB".
    if (id == 0)
        key = name ? name : "";
    else
        for (const IdKey &entry : kIdKeys)
            if (entry.id == id)
                key = entry.key;
    if (statusBar)
        key += "_SB";
    return key;
}

QString LoadAppText(const char *name, int id, bool statusBar)
{
    const std::string key = LcAmAppTextKey(name, id, statusBar);
    const unsigned short *text = LcUResource::FindString(key.c_str());
    if (!text)
        return QString();
    return QString::fromUtf16(reinterpret_cast<const char16_t *>(text));
}

QString LcAmFormatOneText(const QString &format, const QString &argument)
{
    int placeholders = 0;
    QString out;
    // With the argument "plan", the format "%s at 100%%" gives "plan at 100%". A lone '%' at the
    // end, or one before any other character, drops the format.
    for (qsizetype i = 0; i < format.size(); ++i) {
        if (format[i] != u'%') {
            out += format[i];
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == u'%') {
            out += u'%';
            ++i;
        } else if (i + 1 < format.size() && format[i + 1] == u's') {
            // The argument is never scanned itself, so a percent sign within it stays plain text.
            out += argument;
            ++placeholders;
            ++i;
        } else
            return argument;
    }
    return placeholders == 1 ? out : argument;
}
