/*
 * Parses a multi-line FTP reply into a table. The first and last lines give the title and closing
 * text, the lines between lose their "code-" prefix and are split on tabs, and the first tabbed
 * line names the columns. Header and rows are padded to one width, so every column index below
 * columns.size() is valid in each row for Column, AddressColumn and FindRow.
 */
#include "admin/AdminTable.h"

#include "admin/IpAddressText.h"
#include "engine/ServerText.h"

#include <cctype>

namespace {

// The line without its reply code: "200-text" and "200 text" give "text".
QByteArray WithoutCode(const QByteArray& line)
{
    if (line.size() >= 4 && std::isdigit(static_cast<unsigned char>(line[0])) &&
        std::isdigit(static_cast<unsigned char>(line[1])) &&
        std::isdigit(static_cast<unsigned char>(line[2])) && (line[3] == '-' || line[3] == ' '))
        return line.mid(4);
    // A bare three-character line such as "226" gives empty text; any other line is kept whole.
    return line.size() == 3 ? QByteArray() : line;
}

QStringList Fields(const QString& line)
{
    QStringList fields = line.split(QLatin1Char('\t'));
    for (QString& field : fields)
        field = field.trimmed();
    return fields;
}

} // namespace

std::optional<AdminTable> AdminTable::Read(const QByteArray& reply, bool bSingleColumn)
{
    QList<QByteArray> lines = reply.split('\n');
    for (QByteArray& line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
    }
    // Fewer than three lines leave no body between the first and last line.
    if (lines.size() < 3)
        return std::nullopt;
    const QByteArray code = lines.first().left(3);

    AdminTable table;
    table.title = ServerText::Decode(WithoutCode(lines.first())).trimmed();
    table.end = ServerText::Decode(WithoutCode(lines.last())).trimmed();
    bool bTabs = false;
    QStringList inner;
    for (qsizetype i = 1; i + 1 < lines.size(); ++i) {
        QByteArray line = lines[i];
        // Only the first line's code followed by '-' is stripped; other body lines are kept as
        // they are.
        if (line.startsWith(code + '-'))
            line = line.mid(4);
        if (line.trimmed().isEmpty())
            continue;
        bTabs = bTabs || line.contains('\t');
        inner << ServerText::Decode(line);
    }
    // Without any tab there is a single column, which is accepted only when the caller expects
    // one.
    if (inner.isEmpty() || (!bTabs && !bSingleColumn))
        return std::nullopt;

    // Lines before the first tabbed one belong to the title.
    qsizetype header = 0;
    // The loop ends because bTabs means some inner line holds a tab.
    while (bTabs && !inner[header].contains(QLatin1Char('\t')))
        ++header;
    table.columns = Fields(inner[header]);
    for (qsizetype i = header + 1; i < inner.size(); ++i) {
        QStringList row = Fields(inner[i]);
        // A row longer than the header keeps its fields under unnamed columns.
        while (table.columns.size() < row.size())
            table.columns << QString();
        table.rows << row;
    }
    // Short rows gain empty cells up to the full width; a two-field row under three columns gets
    // one.
    for (QStringList& row : table.rows) {
        while (row.size() < table.columns.size())
            row << QString();
    }
    return table;
}

int AdminTable::Column(const QStringList& headers) const
{
    for (qsizetype i = 0; i < columns.size(); ++i) {
        for (const QString& name : headers) {
            if (columns[i].compare(name, Qt::CaseInsensitive) == 0)
                return int(i);
        }
    }
    return -1;
}

int AdminTable::AddressColumn() const
{
    for (qsizetype column = 0; column < columns.size(); ++column) {
        bool bAny = false;
        bool bAll = true;
        for (const QStringList& row : rows) {
            if (row[column].isEmpty())
                continue;
            bAny = true;
            // Empty cells are ignored. A column qualifies when it has at least one value and each
            // non-empty value parses as an address.
            bAll = bAll && IpAddressText::HostOf(row[column]).has_value();
        }
        if (bAny && bAll)
            return int(column);
    }
    return -1;
}

int AdminTable::FindRow(int column, const QString& value) const
{
    // An out-of-range column finds nothing instead of indexing past a row.
    if (column < 0 || column >= columns.size())
        return -1;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (rows[i][column] == value)
            return int(i);
    }
    return -1;
}
