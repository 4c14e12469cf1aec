/*
 * Turns the attribute/value table of an account description reply into an Account. Rows go into a
 * map keyed by the lower-cased attribute name. The home folder and eight true/false flags are then
 * taken from that map, and the whole read fails if any flag is absent or is not a boolean.
 */
#include "admin/AccountAttributes.h"

#include <QHash>

namespace AccountAttributes {

std::optional<Account> Read(const AdminTable& table, const QString& name)
{
    // Header names are matched without regard to case, in either language. A table lacking either
    // header falls back to its first two columns.
    int nName = table.Column({QStringLiteral("Attribute"), QStringLiteral("屬性")});
    int nValue = table.Column({QStringLiteral("Value"), QStringLiteral("值")});
    if (nName < 0 || nValue < 0) {
        // Unnamed columns: the attribute first and its value next.
        nName = 0;
        nValue = 1;
    }
    // Rows are padded to the column count when the table is read, so this check is what keeps
    // row[nName] and row[nValue] in range.
    if (table.columns.size() <= qMax(nName, nValue))
        return std::nullopt;
    QHash<QString, QString> values;
    // A repeated attribute keeps the value of its last row, because insert replaces.
    for (const QStringList& row : table.rows)
        values.insert(row[nName].toLower(), row[nValue]);

    Account account;
    account.name = name;
    account.home = values.value(QStringLiteral("home"));
    // "enable" is stored inverted. A value of "true" gives disabled = (true != true) = false.
    const struct
    {
        const char* attribute;
        bool Account::*member;
        bool bInverted;
    } kFlags[] = {
        {"enable", &Account::disabled, true},
        {"enable_pswd", &Account::changePassword, false},
        {"allow_download", &Account::allowDownload, false},
        {"allow_upload", &Account::allowUpload, false},
        {"allow_delete", &Account::allowDelete, false},
        {"allow_rename", &Account::allowRename, false},
        {"allow_createdir", &Account::allowCreateDir, false},
        {"allow_list", &Account::allowList, false},
    };
    for (const auto& flag : kFlags) {
        const QString value = values.value(QLatin1String(flag.attribute)).toLower();
        // A missing attribute reads as an empty string and fails here as well.
        if (value != QLatin1String("true") && value != QLatin1String("false"))
            return std::nullopt;
        account.*flag.member = (value == QLatin1String("true")) != flag.bInverted;
    }
    return account;
}

} // namespace AccountAttributes
