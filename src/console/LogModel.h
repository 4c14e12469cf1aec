#pragma once

#include <QAbstractListModel>
#include <QColor>
#include <QString>
#include <QTime>

#include <deque>
#include <optional>

// What a line of the message log reports; the kind gives the line its colour.
enum class LogKind
{
    Command, // a command sent to the server, secrets masked
    Reply,   // a reply line, or the server closing the connection
    Refusal, // a reply line with a 4xx or 5xx code: the server refused or failed
    Listing, // a line of a folder listing
    Error,   // the client's own failures and refusals
};

// The lines of the message log, oldest first, one row each. A listing line reads "->  text",
// any other "[HH:mm:ss] text". Rows give their text (Qt::DisplayRole), their kind (KindRole)
// and their kind's colour (Qt::ForegroundRole), which the view paints.
//
//     CLogModel log;
//     log.AddLine(LogKind::Reply, QStringLiteral("220 Ready"));
//     listView->setModel(&log);
class CLogModel : public QAbstractListModel
{
    Q_OBJECT

public:
    static constexpr int kMaxLines = 500;             // one more may stand before the oldest goes
    static constexpr qsizetype kMaxLineLength = 8192; // characters; longer lines are cut

    enum Role
    {
        KindRole = Qt::UserRole + 1, // the LogKind, as an int
    };

    explicit CLogModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // Removes lines, to clear the log.
    bool removeRows(int row, int count, const QModelIndex& parent = {}) override;

    // Appends the line, stamped with the time (now, when none is given) unless it is a listing
    // line, and drops the oldest while more than kMaxLines stand. Returns the new row, or -1
    // when the line could not be added. Listing lines never ask the clock: reading the local
    // time costs a look at the time zone file, per line of a 100,000-line listing.
    int AddLine(LogKind kind, const QString& text, std::optional<QTime> time = std::nullopt);

    static QColor KindColor(LogKind kind);
    // Reply, or Refusal for a line that starts with a 4xx or 5xx code.
    static LogKind ReplyKind(QStringView line);

private:
    struct Line
    {
        QString text;
        LogKind kind;
    };

    int AddLineUnguarded(LogKind kind, const QString& text, std::optional<QTime> time);

    std::deque<Line> m_lines;
};
