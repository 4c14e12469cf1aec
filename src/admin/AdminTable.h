#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// A table that an administration reply carries. The server's table replies look like
//
//     200-Sessions online: 2                     title
//      ID<TAB>Account<TAB>Address<TAB>...        header: the first inner line with a tab
//      3<TAB>bob<TAB>127.0.0.2:40112<TAB>...     rows
//     200 End of session list.                   end
//
// Inner lines may start with a space or repeat the code with a hyphen; both are dropped.
// Each line is decoded by itself, UTF-8 when valid and Big5 otherwise.
struct AdminTable
{
    QString title;
    QStringList columns;
    QList<QStringList> rows; // each as long as columns
    QString end;

    // The table of a reply's text (lines joined by '\n', as the client keeps it). Nothing
    // for a reply that holds no table: a single line, or inner lines without tabs. With
    // bSingleColumn, inner lines without tabs are a one-column table (a header and rows),
    // which is how a list of addresses comes.
    static std::optional<AdminTable> Read(const QByteArray& reply, bool bSingleColumn = false);

    // The first column whose header is one of the names (letter case ignored); -1 if none.
    int Column(const QStringList& headers) const;
    // The first column whose every non-empty field is an IPv4 address, with or without a
    // port; -1 if none.
    int AddressColumn() const;
    // The index of the row whose field in column equals value; -1 if none.
    int FindRow(int column, const QString& value) const;
};
