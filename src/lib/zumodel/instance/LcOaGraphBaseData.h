// LcOaGraphBaseData: the root of the records that one pass of the graph
// reader makes for each node and attribute it meets. A record is made once
// per pass and shared where its object is reached along several paths; the
// reader owns it, hands it back to its object at the end of the pass and
// deletes it through the virtual destructor.
#pragma once

class LcOaSceneBase;

class LcOaGraphBaseData
{
public:
    explicit LcOaGraphBaseData(LcOaSceneBase *object = nullptr) : m_object(object) {}
    virtual ~LcOaGraphBaseData() = default;
    LcOaGraphBaseData(const LcOaGraphBaseData &) = delete;
    LcOaGraphBaseData &operator=(const LcOaGraphBaseData &) = delete;

    // The uses recorded in the current pass.
    int m_count = 0;
    // The node or attribute the record describes (not counted).
    LcOaSceneBase *m_object;
};
