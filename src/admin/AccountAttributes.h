#pragma once

#include "admin/Account.h"
#include "admin/AdminTable.h"

#include <optional>

// An account's settings as the server describes them: the attribute table of its
// description reply, one attribute per row by the names the account commands set.
namespace AccountAttributes {

// The account named name with the home folder, the enabled state and the seven rights the
// table gives; its password stays empty. Nothing unless the table gives every one of the
// eight true/false attributes: an editor opened with a guess would send the guess back.
std::optional<Account> Read(const AdminTable& table, const QString& name);

} // namespace AccountAttributes
