// FindTestModel: a small model for the find tests, built in code, under a
// review state that answers the root partition and each path's unit
// partition (the nearest partition on the path).
//
//   root (metres)
//     Pump 1         Equipment {Name "Pump", Weight 12.5, Count 3, Installed T, Length 2.0 (linear)}
//       Impeller     Equipment {Name "Impeller", Count 7}
//     Wall A         Material {Finish "Curtain wall"}
//     Model mm (a partition in millimetres)
//       Beam         Equipment {Name "Beam", Length 2000 (linear)}
//     Anonymous      (no user name, no attributes)
#pragma once

#include <map>
#include <string>
#include <vector>

#include "KernelTestState.h"
#include "attribute/LcOaPropertyAttribute.h"
#include "find/LcOpFindCondition.h"
#include "findcache/LcOpFindCache.h"
#include "name/LcOaName.h"
#include "name/LcOaNameDict.h"
#include "partition/LcOaPartition.h"
#include "path/LcOaPathLink.h"
#include "scene/LcOaGroup.h"
#include "search/LcOpFind.h"
#include "selection/LcOpSelection.h"
#include "unit/LcOaUnit.h"

namespace findtest
{

// Widens each char to one UTF-16 unit, which is right for ASCII text only. The text must not be
// null, since its length is measured first.
inline std::u16string U(const char *text)
{
    return std::u16string(text, text + std::char_traits<char>::length(text));
}

// The result points into the string's own buffer, so it lives no longer than the string. In
// W(U("Pump")) the temporary lasts to the end of the full expression: pass it straight to a call,
// never keep the pointer in a variable.
inline const unsigned short *W(const std::u16string &text)
{
    return reinterpret_cast<const unsigned short *>(text.c_str());
}

// The state of the find tests.
class FindTestState : public KernelTestState
{
public:
    const LcOaPartition *GetPartition() const override { return m_root; }
    // Walks from the link itself towards the root and stops at the first partition. Beam's link
    // gives "Model mm", Pump 1's gives the root, and a partition's own link gives that partition.
    // A null link gives null.
    LcOaPartition *PathToUnitPartition(const LcOaPathLink *link) const override
    {
        for (const LcOaPathLink *l = link; l; l = l->GetParent())
            if (l->GetNode() && l->GetNode()->IsPartition())
                return static_cast<LcOaPartition *>(l->GetNode());
        return nullptr;
    }

    // Not owned: FindTestModel sets it and holds the reference.
    LcOaPartition *m_root = nullptr;
};

// The time of the "Installed" property.
constexpr long kInstalled = 1700000000;

struct FindTestModel
{
    FindTestModel()
    {
        LcOpFindCache::Initialise();
        LcOaPropertyAttribute::Initialise();
        root = new LcOaPartition;
        // Balanced by the Unref in the destructor.
        root->Ref();
        root->SetLinearUnits(LcOaUnit::eMETRES);
        state.m_root = root;

        LcOaGroup *pump = Group(root, "Pump 1");
        LcOaPropertyAttribute *a = Category(pump, "Equipment");
        a->EditProperties().AddWideString(Name("Name"), W(U("Pump")));
        a->EditProperties().AddFloat(Name("Weight"), 12.5);
        a->EditProperties().AddInt32(Name("Count"), 3);
        a->EditProperties().AddTime(Name("Installed"), kInstalled);
        a->EditProperties().AddLinearFloat(Name("Length"), 2.0);
        LcOaGroup *impeller = Group(pump, "Impeller");
        a = Category(impeller, "Equipment");
        a->EditProperties().AddWideString(Name("Name"), W(U("Impeller")));
        a->EditProperties().AddInt32(Name("Count"), 7);

        LcOaGroup *wall = Group(root, "Wall A");
        a = Category(wall, "Material");
        a->EditProperties().AddWideString(Name("Finish"), W(U("Curtain wall")));

        LcOaPartition *mm = new LcOaPartition;
        mm->SetLinearUnits(LcOaUnit::eMILLIMETRES);
        mm->SetUserName(W(U("Model mm")));
        root->AddChild(mm);
        LcOaGroup *beam = Group(mm, "Beam");
        a = Category(beam, "Equipment");
        a->EditProperties().AddWideString(Name("Name"), W(U("Beam")));
        // Stored in millimetres; conditions see it as 2.0, in the root's metres.
        a->EditProperties().AddLinearFloat(Name("Length"), 2000.0);
        mm->BuildRunPaths();

        root->AddChild(new LcOaGroup);
        root->BuildRunPaths();
        // Comes last because it records link pointers: an item added later would be in neither
        // map.
        Label(root->GetRootLink());
    }
    ~FindTestModel()
    {
        // The state member outlives this body, and so both Terminate calls. Its cache and elements
        // are therefore dropped here by hand, while the classes are still initialised and the
        // model still exists.
        LcOpFindCache::DeleteFindCache(&state);
        state.Elements().Clear();
        root->Unref();
        LcOaPropertyAttribute::Terminate();
        LcOpFindCache::Terminate();
    }
    // A copy would release the root and terminate the classes a second time.
    FindTestModel(const FindTestModel &) = delete;
    FindTestModel &operator=(const FindTestModel &) = delete;

    // Without a user name the internal name serves as both, so Name("Count") looks up the pair
    // "Count"/"Count".
    LcOaName *Name(const char *internal, const char *user = nullptr)
    {
        std::u16string u = U(user ? user : internal);
        return state.EditNameDict()->Find(W(u), internal);
    }
    LcOaGroup *Group(LcOaGroup *parent, const char *name)
    {
        LcOaGroup *g = new LcOaGroup;
        g->SetUserName(W(U(name)));
        parent->AddChild(g);
        return g;
    }
    // The attribute is attached while still empty; the caller fills it through the returned
    // pointer.
    LcOaPropertyAttribute *Category(LcOaNode *node, const char *name)
    {
        LcOaPropertyAttribute *a = new LcOaPropertyAttribute;
        a->SetClassNameEx(Name(name));
        node->AddAttribute(a);
        return a;
    }
    // Names every link by its node's user name ("" for the root, "?" for a
    // node without one).
    void Label(const LcOaPathLink *link)
    {
        const unsigned short *n = link->GetNode()->GetUserNameEx();
        std::string name;
        for (; n && *n; ++n)
            name.push_back((char)*n);
        // The root stays out of both maps, which is why Show prints "<root>" for a link it can't
        // find. Names must be unique: a second item without a name would replace the first under
        // "?" in links.
        if (link != root->GetRootLink()) {
            if (name.empty())
                name = "?";
            links[name] = link;
            byLink[link] = name;
        }
        for (const LcOaPathLink *c = link->GetFirstChild(); c; c = c->GetNextSibling())
            Label(c);
    }
    // Throws std::out_of_range for a name the model does not have.
    const LcOaPathLink *Link(const char *name) const { return links.at(name); }
    std::string Show(const LcOpSelection &s) const
    {
        std::string out;
        for (int i = 0; i < s.GetNumPaths(); ++i) {
            auto it = byLink.find(s.GetPath(i));
            out += (i ? "," : "") + (it == byLink.end() ? std::string("<root>") : it->second);
        }
        return out;
    }
    // A null entry stands for the root. Don't repeat a name: paths are added as known to be
    // unique.
    LcOpSelection Select(std::vector<const char *> names) const
    {
        LcOpSelection s;
        for (const char *n : names)
            s.AddPathKnownUnique(n ? Link(n) : root->GetRootLink());
        return s;
    }
    LcOpFindCondition Condition(const char *category, const char *property, unsigned test,
                                const LcOaData &value = LcOaData(), unsigned flags = 0)
    {
        // The constructor takes flags before test, the reverse of this method's order. Both are
        // unsigned, so the compiler would not notice a swap.
        return LcOpFindCondition(category ? Name(category) : nullptr, property ? Name(property) : nullptr,
                                 flags, test, value);
    }

    FindTestState state;
    LcOaPartition *root;
    std::map<std::string, const LcOaPathLink *> links;
    std::map<const LcOaPathLink *, std::string> byLink;
};

// Widens through U like the model's own strings, so Text("Pump") is built from the same code units
// as the pump's Name.
inline LcOaData Text(const char *text)
{
    LcOaData d;
    d.SetWideString(W(U(text)));
    return d;
}

} // namespace findtest
