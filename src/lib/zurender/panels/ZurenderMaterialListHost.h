#pragma once
// ZurenderMaterialListHost: what the material library commands ask of the
// sheet's material list: its document entries removed before a library
// replaces the document's materials, the list shown again after a read
// (rebuilt from the dictionary after a merge), and the material edit
// dialog closed before the materials it may edit change.
class ZurenderMaterialListHost
{
public:
    virtual ~ZurenderMaterialListHost() = default;

    virtual void RemoveDocumentMaterialsFromList() = 0;
    // rebuild: 1 makes every document entry again from the dictionary.
    virtual void RefreshMaterialList(int rebuild) = 0;
    // apply: 1 applies the dialog's edit first, 0 drops it.
    virtual void CloseMaterialEditDialog(int apply) = 0;
};
