#pragma once
// LcOmWin32PublishDlg: the author's properties and protections of a
// published document (template 300).
//
// In edit mode the fields start from the "Publish" section of the settings
// store, and OK stores them into the publish attribute and back into the
// store: the eight texts, the password (confirmed in the password dialog),
// the check boxes and the expiry date. Every field is checked before
// anything is stored: an expiry date that is not a valid date of the DOS
// range is reported and the dialog stays open, and a cancelled confirmation
// returns to the dialog, so OK either stores everything or nothing.
//
// The date picker may hold no date: its first value, below the DOS range,
// shows the "no date" text. It starts there when the stored expiry time
// cannot be shown (before 1980 or after 2107), and a user may step down to
// it.
//
// In display mode the dialog shows a protected document's attribute
// read-only, with the password edit enabled when a password is asked for.

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>

#include "dialog/LcOmWin32LocaleDlg.h"

class LcOaExPublishAttribute;
class LcOaPublishAttribute;
class LcOmResourceModule;

class LcOmWin32PublishDlg : public LcOmWin32LocaleDlg
{
public:
    enum
    {
        eTEMPLATE = 300,
        eIDC_TITLE = 1001,
        eIDC_SUBJECT = 1002,
        eIDC_AUTHOR = 1003,
        eIDC_PUBLISHER = 1004,
        eIDC_EXPIRY_DATE = 1005,
        eIDC_EXPIRES = 1006,
        eIDC_RESAVE = 1007,
        eIDC_DISPLAY_ON_OPEN = 1008,
        eIDC_DISPLAY_AT_PASSWORD = 1009,
        eIDC_COPYRIGHT = 1010,
        eIDC_PASSWORD = 1011,
        eIDC_KEYWORDS = 1012,
        eIDC_COMMENTS = 1013,
        eIDC_PUBLISHED_FOR = 1022,
        eIDC_PASSWORD_STATIC = 1050
    };
    // Publish attribute flags the dialog sets.
    enum : unsigned
    {
        eFLAG_PASSWORD = 0x01,
        eFLAG_DISPLAY_ON_OPEN = 0x02,
        eFLAG_EXPIRES = 0x10,
        eFLAG_RESAVE = 0x40,
        eFLAG_DISPLAY_AT_PASSWORD = 0x80
    };
    // Settings-store section and mode of the publish defaults.
    static constexpr const char *kSection = "Publish";
    static constexpr int kMode = 11;

    // Edit mode over the attribute.
    LcOmWin32PublishDlg(const LcOmResourceModule *module, LcOaExPublishAttribute *attribute, QWidget *owner);
    // Display mode; withPassword enables the password edit.
    LcOmWin32PublishDlg(const LcOmResourceModule *module, const LcOaPublishAttribute *attribute,
                        int withPassword, QWidget *owner);
    ~LcOmWin32PublishDlg() override;

    // The password typed (display mode, after OK).
    QString GetPassword() const { return m_password; }

    // The message shown for an expiry date that cannot be stored.
    static QString InvalidDateText();

protected:
    void OnOK() override;
    void OnInitDialog() override;

private:
    struct TextField
    {
        int m_id;
        int m_label;
        const char *m_name;
        const char *m_label_key;
        const char *m_label_text;
    };
    static const TextField kTextFields[8];

    void Build();
    void LoadFromStore();
    void ShowAttribute(const LcOaPublishAttribute *attribute);
    void UpdateDateEnabling();
    // 1 and the seconds when the date picker holds a valid date.
    int ReadExpiry(long long *seconds) const;
    void StoreEdits();

    const LcOmResourceModule *m_module;
    LcOaExPublishAttribute *m_attribute = nullptr;
    int m_display = 0;
    QString m_password;
    QLineEdit *m_texts[8] = {};
    QLineEdit *m_password_edit = nullptr;
    QCheckBox *m_expires = nullptr;
    QCheckBox *m_resave = nullptr;
    QCheckBox *m_display_on_open = nullptr;
    QCheckBox *m_display_at_password = nullptr;
    QDateTimeEdit *m_date = nullptr;
};
