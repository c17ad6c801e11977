// LcOpSelectionElement: the current selection and, when it came from a
// find, the locator that says how it was found (empty when the selection
// was set directly). Undoable once per step, never written into documents.
#pragma once

#include "element/LcOpElementT.h"
#include "find/LcOpFindSelectionLocator.h"
#include "selection/LcOpSelection.h"

class LcOpSelectionElement : public LcOpElementT<LcOpSelectionElement>
{
public:
    static constexpr const char *kClassName = "LcOpSelectionElement";
    static const unsigned short *ClassUserName() { return nullptr; }
    static constexpr unsigned kClassFlags = eELEMENT_UNDO | eELEMENT_UNDO_OPTION | eELEMENT_UNDO_ONCE;
    static constexpr Part kClassPart = ePART_SELECTION;
    static constexpr LockType kClassLockType = eLOCK_PARTS;

    LcOpSelectionElement() = default;
    LcOpSelectionElement(const LcOpSelectionElement &other) = default;
    LcOpSelectionElement &operator=(const LcOpSelectionElement &other) = default;

    const LcOpSelection &Get() const { return m_selection; }
    const LcOpFindSelectionLocator &GetLocator() const { return m_locator; }
    // The selection for change; the locator no longer describes it, so it
    // is emptied whether or not the caller then changes anything.
    LcOpSelection *Edit();
    void Set(const LcOpSelection &selection);
    void Set(const LcOpSelection &selection, const LcOpFindSelectionLocator &locator);

    void CopyFrom(const LcOpElement *other) override;
    // The selection's stream form, then the locator's text as a WideString;
    // a text that does not read sets stream error 16.
    void WriteContents(LcOpElementWriteContext *context, void *detail) const override;
    void ReadContents(LcOpElementReadContext *context, void *detail) override;
    void UpdateModel(LcOpModelAction *action) override;

    using LcOpElementT<LcOpSelectionElement>::Get;
    using LcOpElementT<LcOpSelectionElement>::Edit;

private:
    LcOpSelection m_selection;
    LcOpFindSelectionLocator m_locator;
};
