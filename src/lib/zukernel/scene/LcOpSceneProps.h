// LcOpSceneProps: the review elements that travel with a loaded model or a
// file set (saved views, background, headlight, speed, culling, the current,
// plan and section views, the current animation), held in an element list
// by class index, with the name under which the document was last saved
// and the identifier the next comment will get.
//
// A scene-property selector is the part with which its element class is
// registered, so a selector finds its element through the class registry.
#pragma once

#include <cstdint>

#include "element/LcOpElementList.h"
#include "state/LcOpPluginEnum.h"
#include "string/LcUWideString.h"

class LcOpElement;

class LcOpSceneProps
{
public:
    // Selectors: the parts of the scene-property element classes.
    using Prop = LcOpPluginEnum::Part;

    LcOpSceneProps() = default;
    LcOpSceneProps(const LcOpSceneProps &other) = default;
    LcOpSceneProps &operator=(const LcOpSceneProps &other) = default;

    const LcOpElementList &GetElements() const { return m_elements; }
    LcOpElementList &EditElements() { return m_elements; }

    // The class index of a selector's element class; -1 for a value that is
    // not a scene-property selector or whose class is not registered.
    static int GetIndexForProp(Prop prop);
    int HasProp(Prop prop) const;
    void RemovePropA(Prop prop);
    // The selector's element or null; the editor makes it when absent.
    const LcOpElement *GetProp(Prop prop) const;
    LcOpElement *EditProp(Prop prop);

    const LcUWideString &GetSavedFilename() const { return m_saved_filename; }
    LcUWideString &EditSavedFilename() { return m_saved_filename; }
    std::uint64_t GetNextCommentId() const { return m_next_comment_id; }
    std::uint64_t &EditNextCommentId() { return m_next_comment_id; }

    // Lays the other's elements over this list (each one present there
    // replaces or fills this one's); the saved name and the comment
    // identifier stay.
    void CopyFrom(const LcOpSceneProps &other);
    // Exchanges the element lists only.
    void SwapProps(LcOpSceneProps &other) { m_elements.Swap(other.m_elements); }

    static int Initialise();
    static int Terminate();
    static int IsInitialised();

protected:
    LcOpElementList m_elements;
    LcUWideString m_saved_filename;
    std::uint64_t m_next_comment_id = 1;
};
