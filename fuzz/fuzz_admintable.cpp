// The administration table reader: any reply reads without a crash, every row is exactly as
// long as the header, and the lookups stay inside the table.
#include "admin/AccountAttributes.h"
#include "admin/AdminTable.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    for (bool bSingleColumn : {false, true}) {
        const std::optional<AdminTable> table = AdminTable::Read(input, bSingleColumn);
        if (!table)
            continue;
        if (table->columns.isEmpty())
            std::abort();
        for (const QStringList& row : table->rows) {
            if (row.size() != table->columns.size())
                std::abort();
        }
        const int address = table->AddressColumn();
        if (address >= int(table->columns.size()))
            std::abort();
        if (table->FindRow(address, QStringLiteral("127.0.0.1")) >= int(table->rows.size()))
            std::abort();
        AccountAttributes::Read(*table, QStringLiteral("bob"));
    }
    return 0;
}
