// LcOpSceneRefList: the models of a file set in order, owned; copies are
// deep. Its stream form is the file set's list of models at every document
// version.
#pragma once

#include <memory>
#include <vector>

#include "scene/LcOpSceneRef.h"

class LcUReadStream;
class LcUWriteStream;

class LcOpSceneRefList
{
public:
    LcOpSceneRefList() = default;
    LcOpSceneRefList(const LcOpSceneRefList &other);
    LcOpSceneRefList &operator=(const LcOpSceneRefList &other);
    ~LcOpSceneRefList() = default;

    int GetSize() const { return (int)m_refs.size(); }
    const LcOpSceneRef *Get(int index) const { return m_refs[(size_t)index].get(); }
    LcOpSceneRef *Edit(int index) { return m_refs[(size_t)index].get(); }
    // Takes ownership; null is ignored.
    void Append(LcOpSceneRef *ref);
    // Deletes and removes one reference; an index out of range does nothing.
    void DeleteSceneRef(int index);
    // Removes one reference and hands it to the caller; none for an index
    // out of range.
    LcOpSceneRef *Release(int index)
    {
        if (index < 0 || index >= GetSize())
            return nullptr;
        LcOpSceneRef *ref = m_refs[(size_t)index].release();
        m_refs.erase(m_refs.begin() + index);
        return ref;
    }
    void Clear() { m_refs.clear(); }
    void Swap(LcOpSceneRefList &other) { m_refs.swap(other.m_refs); }

    void Resolve(const unsigned short *savedDocumentName, const unsigned short *currentDocumentName);

    // The count, then each reference with the fields of the stream's
    // document version.
    void WriteContents(LcUWriteStream *stream) const;
    // Empties the list first; stops at the first stream error, dropping the
    // reference it broke.
    void ReadContents(LcUReadStream *stream);

private:
    static void WriteRef(const LcOpSceneRef &ref, LcUWriteStream *stream);
    static void ReadRef(LcOpSceneRef *ref, LcUReadStream *stream);

    std::vector<std::unique_ptr<LcOpSceneRef>> m_refs;
};
