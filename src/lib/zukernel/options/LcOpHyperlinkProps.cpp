/*
 * Sets, compares, saves and loads the link display options. The scalar settings go straight to one
 * registry section, while the categories live in a dictionary that owns their settings and is
 * written as one sub-section per entry. Defaults and loading both add categories through the same
 * helper, which turns a pair of texts into a name and hands the settings object over. Loading
 * therefore works on top of the categories already present, normally the two that the defaults
 * enter.
 */
#include "options/LcOpHyperlinkProps.h"

#include "name/LcOaName.h"
#include "name/LcOaNameDict.h"
#include "name/LcOaNameVoidPtrDictIt.h"
#include "options/LcOpHyperlinkCategoryProp.h"
#include "options/LcOpOptionsSection.h"
#include "registry/LcUSysRegistry.h"
#include "registry/LcUSysRegistrySectionHandle.h"
#include "string/LcUString.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideStringBuffer.h"

namespace
{

constexpr LcUSysRegistry::Mode kWriteMode = 9;
constexpr LcUSysRegistry::Mode kCategoryWriteMode = 11;

// Saving and loading both take the parent section from here, so they cannot drift apart.
void CategoriesSection(LcUStringBuffer *out)
{
    LcOpOptionsSection::Make(out, "Links\\Categories");
}

// Enters a category under a new name made of the two texts.
void EnterCategory(LcOpNameURLCatPropPtrDict *dict, const unsigned short *userName, const char *internalName,
                   LcOpHyperlinkCategoryProp *prop)
{
    // The reference taken here keeps the name alive while the dictionary enters it, and is given
    // back afterwards. Ownership of prop passes to the dictionary, so callers must not delete it
    // or use it after the call.
    LcOaName *name = LcOaNameDict::Find(userName, internalName, nullptr);
    name->Ref();
    dict->EnterProp(name, prop);
    name->Unref();
}

} // namespace

// Also runs from the constructor, where the dictionary is still empty. On a record in use, the two
// standard categories get fresh settings and the old settings objects are deleted by the
// dictionary.
void LcOpHyperlinkProps::SetDefaults()
{
    m_links = 1;
    m_3d_mode = 0;
    m_anti_collision = 0;
    m_max_icons = 25;
    m_leader_x = 0;
    m_leader_y = 0;
    m_cull_radius = 0.0;
    LcUWideStringBuffer user;
    LcOaName::StandardUserName(LcOaName::eURL_CATEGORY_TAG, &user);
    EnterCategory(&m_categories, user.GetString(),
                  LcOaName::StandardInternalName(LcOaName::eURL_CATEGORY_TAG),
                  new LcOpHyperlinkCategoryProp(0, 1, 1));
    // The buffer is used again for the second category; the first name has already been looked up
    // and entered by now.
    LcOaName::StandardUserName(LcOaName::eURL_CATEGORY_HYPERLINK, &user);
    EnterCategory(&m_categories, user.GetString(),
                  LcOaName::StandardInternalName(LcOaName::eURL_CATEGORY_HYPERLINK),
                  new LcOpHyperlinkCategoryProp);
}

bool LcOpHyperlinkProps::operator==(const LcOpHyperlinkProps &other) const
{
    if (m_links != other.m_links || m_anti_collision != other.m_anti_collision ||
        m_max_icons != other.m_max_icons || m_leader_x != other.m_leader_x ||
        m_leader_y != other.m_leader_y || m_cull_radius != other.m_cull_radius ||
        m_3d_mode != other.m_3d_mode)
        return false;
    // With equal sizes it is enough to look up this record's names in the other one, since a name
    // occurs once in a dictionary. Two records of two categories that share just one name pass the
    // size test and fail in the loop.
    if (m_categories.Size() != other.m_categories.Size())
        return false;
    for (LcOaNameVoidPtrDictIt it = m_categories.Begin(); it.IsValid(); it.Next())
        if (!other.m_categories.Find(it.GetKey(), nullptr))
            return false;
    return true;
}

void LcOpHyperlinkProps::RegisterValues() const
{
    LcUStringBuffer s;
    LcOpOptionsSection::Make(&s, "Links");
    LcUSysRegistry::SetBoolean(s, "anti_collision_on", m_anti_collision, kWriteMode);
    LcUSysRegistry::SetInt32(s, "max_icons", m_max_icons, kWriteMode);
    LcUSysRegistry::SetBoolean(s, "3d_mode", m_3d_mode, kWriteMode);
    LcUSysRegistry::SetInt32(s, "leader_x", m_leader_x, kWriteMode);
    LcUSysRegistry::SetInt32(s, "leader_y", m_leader_y, kWriteMode);
    LcUSysRegistry::SetFloat(s, "cull_radius", m_cull_radius, kWriteMode);

    LcUStringBuffer categories;
    CategoriesSection(&categories);
    for (LcOaNameVoidPtrDictIt it = m_categories.Begin(); it.IsValid(); it.Next()) {
        const LcOaName *name = it.GetKey();
        const LcOpHyperlinkCategoryProp *prop = static_cast<const LcOpHyperlinkCategoryProp *>(it.GetValue());
        // The sub-section is named by the internal name followed by the
        // user name; the names themselves are read back from the values.
        LcUStringBuffer user;
        // Section names are narrow text, so the wide user name is converted for the sub-section
        // name; the unconverted form is stored below as a value.
        LcUWideString::ExtractMultiString(name->GetUserNameA(), &user);
        // Missing texts count as empty. An internal name "a" with the user name "b" gives the
        // sub-section "ab".
        LcUStringBuffer subName(name->GetInternalName() ? name->GetInternalName() : "");
        subName.Append(user.GetString() ? user.GetString() : "");
        LcUStringBuffer sub;
        LcOpOptionsSection::MakeSub(&sub, categories, subName);
        LcUSysRegistry::SetBoolean(sub, "visible", prop->m_visible, kCategoryWriteMode);
        LcUSysRegistry::SetInt32(sub, "icon_type", prop->m_icon_type, kCategoryWriteMode);
        static const unsigned short kEmpty[] = {0};
        LcUSysRegistry::SetWideString(sub, "user_name", name->GetUserNameA() ? name->GetUserNameA() : kEmpty,
                                      kCategoryWriteMode);
        // RestoreValues asks for this exact spelling of the key; changing it in one place would
        // lose the internal names of stored categories.
        LcUSysRegistry::SetString(sub, "interal_name", name->GetInternalName() ? name->GetInternalName() : "",
                                  kCategoryWriteMode);
        LcUSysRegistry::SetBoolean(sub, "hide_icons_without_comments", prop->m_hide_icons_without_comments,
                                   kCategoryWriteMode);
    }
}

void LcOpHyperlinkProps::RestoreValues()
{
    LcUStringBuffer s;
    LcOpOptionsSection::Make(&s, "Links");
    const int mode = LcOpOptionsSection::kReadMode;
    m_anti_collision = LcUSysRegistry::GetBoolean(s, "anti_collision_on", m_anti_collision, mode);
    m_max_icons = LcUSysRegistry::GetInt32(s, "max_icons", m_max_icons, mode);
    m_3d_mode = LcUSysRegistry::GetBoolean(s, "3d_mode", m_3d_mode, mode);
    m_leader_x = LcUSysRegistry::GetInt32(s, "leader_x", m_leader_x, mode);
    m_leader_y = LcUSysRegistry::GetInt32(s, "leader_y", m_leader_y, mode);
    m_cull_radius = LcUSysRegistry::GetFloat(s, "cull_radius", m_cull_radius, mode);

    LcUStringBuffer categories;
    CategoriesSection(&categories);
    // The handle walks the sub-sections that exist in the store, so categories are found without
    // knowing their names beforehand.
    LcUSysRegistrySectionHandle *handle = LcUSysRegistry::OpenSection(categories, mode, 1);
    // Without a handle there is nothing to walk or close; the scalars above are already loaded and
    // the categories stay as they are.
    if (!handle)
        return;
    for (; handle->IsValid(); handle->Next()) {
        LcUStringBuffer sub;
        LcUSysRegistry::MakeSubSection(&sub, categories, handle->GetKey());
        LcUStringBuffer internal;
        LcUSysRegistry::GetString(sub, "interal_name", "", &internal, mode);
        static const unsigned short kEmpty[] = {0};
        LcUWideStringBuffer user;
        LcUSysRegistry::GetWideString(sub, "user_name", kEmpty, &user, mode);
        // A new object supplies the fallbacks: icon type 1, visible, and icons without comments
        // hidden. A value missing from the sub-section thus takes the class default, not the
        // setting the category had before.
        LcOpHyperlinkCategoryProp *prop = new LcOpHyperlinkCategoryProp;
        prop->m_icon_type = LcUSysRegistry::GetInt32(sub, "icon_type", prop->m_icon_type, mode);
        prop->m_visible = LcUSysRegistry::GetBoolean(sub, "visible", prop->m_visible, mode);
        prop->m_hide_icons_without_comments = LcUSysRegistry::GetBoolean(
            sub, "hide_icons_without_comments", prop->m_hide_icons_without_comments, mode);
        // The name is rebuilt from the two stored texts, not from the sub-section's key. If it is
        // already present, as the standard categories usually are, its old settings are deleted
        // and replaced by prop.
        EnterCategory(&m_categories, user.GetString(), internal.GetString(), prop);
    }
    // Needed on the path that opened the section; the loop above has no early exit that could skip
    // it.
    LcUSysRegistry::CloseSection(handle);
}
