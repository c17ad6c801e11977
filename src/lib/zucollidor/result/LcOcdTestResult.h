// LcOcdTestResult: one interference an interference test found: the two
// items (path links into the loaded model, either may be null), a point on
// each where they come nearest, a box around the interference, the
// distance, and the review data users add: a status, a name, who approved
// it and when, a stored viewpoint and comments.
//
// The automation layer reads and writes the members directly and reaches
// the operations through the virtual table, so it needs none of this
// library's symbols and can load the library late.
//
// Times are 64-bit calendar seconds in memory; documents keep 32 bits, so a
// time after 2038 is clamped when it is written, with a warning.
#pragma once

#include <cstdint>

#include "box/LcLBox3f.h"
#include "comment/LcOpCommentList.h"
#include "string/LcUWideString.h"
#include "string/LcUWideStringBuffer.h"
#include "vector/LcLVecTypes.h"
#include "viewpoint/LcNvViewPoint.h"

class LcNvNavDriver;
class LcOaPathLink;
class LcOpModelAction;
class LcUReadStream;
class LcUWriteStream;

class LcOcdTestResult
{
public:
    // Review status, with the numbers scripts and documents use.
    enum Status
    {
        eNEW = 0,
        eACTIVE = 1,
        eAPPROVED = 2,
        eRESOLVED = 3,
        eUNMERGED = 256
    };

    LcOcdTestResult() = default;
    LcOcdTestResult(const LcOcdTestResult &other) = default;
    LcOcdTestResult &operator=(const LcOcdTestResult &other) = default;
    virtual ~LcOcdTestResult();

    // The middle of the two nearest points.
    virtual LcLPos3f GetCollidorCenter() const;
    // Aims the navigator at the interference: its viewpoint keeps its
    // direction and moves so the interference's box fills the view.
    virtual void ViewResult(LcNvNavDriver *nav) const;
    // Drops path links into a model that is going away.
    virtual void UpdateModel(LcOpModelAction *action);

    // Stream form (the element's chunk); ReadContents leaves the result as
    // it was read so far when the stream fails.
    void WriteContents(LcUWriteStream *stream) const;
    void ReadContents(LcUReadStream *stream, unsigned version);

    // A time as documents keep it: 0 for times before 1970, INT32_MAX for
    // times after 2038; clamped is set when the value changed.
    static std::int32_t StoredTime(std::int64_t when, bool *clamped);

    LcUWideStringBuffer m_name;
    double m_distance = 0.0;
    LcOaPathLink *m_path1 = nullptr;
    LcOaPathLink *m_path2 = nullptr;
    LcLPos3f m_pos1;
    LcLPos3f m_pos2;
    LcLBox3f m_box;
    std::int64_t m_created_time = 0;
    std::int64_t m_approved_time = 0;
    LcUWideString m_approved_by;
    std::int32_t m_status = eNEW;
    // Stored when its camera part is present.
    LcNvViewPoint m_viewpoint;
    LcOpCommentList m_comments;
};
