/*
 * Holds the message log as a deque of text and kind, which the view reads as rows. AddLine is the
 * only way in. It catches any exception from AddLineUnguarded, which builds the line, caps its
 * length, strips line breaks and drops the oldest row before appending. Each change is wrapped in
 * the begin and end calls the view needs.
 */
#include "console/LogModel.h"

CLogModel::CLogModel(QObject* parent) : QAbstractListModel(parent) {}

int CLogModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_lines.size());
}

QVariant CLogModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_lines.size()))
        return {};
    const Line& line = m_lines[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return line.text;
    case Qt::ForegroundRole:
        return KindColor(line.kind);
    case KindRole:
        return int(line.kind);
    default:
        return {};
    }
}

bool CLogModel::removeRows(int row, int count, const QModelIndex& parent)
{
    // Refuses child rows and any range outside the log; for example, row 3 with count 5 on a
    // 6-line log is refused.
    if (parent.isValid() || row < 0 || count <= 0 || row + count > int(m_lines.size()))
        return false;
    beginRemoveRows({}, row, row + count - 1);
    m_lines.erase(m_lines.begin() + row, m_lines.begin() + row + count);
    endRemoveRows();
    return true;
}

LogKind CLogModel::ReplyKind(QStringView line)
{
    // A code is three characters, the last two digits, followed by the end of the line, a space or
    // '-'. So "550 Denied" and "421-Busy" are Refusal, but "5500 bytes" is Reply.
    const bool bCode = line.size() >= 3 && line[1].isDigit() && line[2].isDigit() &&
                       (line.size() == 3 || line[3] == u' ' || line[3] == u'-');
    return bCode && (line[0] == u'4' || line[0] == u'5') ? LogKind::Refusal : LogKind::Reply;
}

QColor CLogModel::KindColor(LogKind kind)
{
    switch (kind) {
    case LogKind::Command:
        return QColor(0, 128, 0);
    case LogKind::Reply:
        return QColor(0, 0, 255);
    case LogKind::Refusal:
        return QColor(200, 70, 0); // apart from the client's own red errors
    case LogKind::Listing:
        return QColor(32, 32, 32);
    case LogKind::Error:
        break;
    }
    return QColor(255, 0, 0);
}

int CLogModel::AddLine(LogKind kind, const QString& text, std::optional<QTime> time)
{
    // A line that cannot be added is dropped; the operation that caused it goes on.
    try {
        return AddLineUnguarded(kind, text, time);
    } catch (...) {
        return -1;
    }
}

int CLogModel::AddLineUnguarded(LogKind kind, const QString& text, std::optional<QTime> time)
{
    QString line =
        kind == LogKind::Listing
            ? QStringLiteral("->  ") + text
            : time.value_or(QTime::currentTime()).toString(QStringLiteral("[HH:mm:ss] ")) + text;
    // A line longer than any screen is cut: a server's flood must not become one huge row.
    if (line.size() > kMaxLineLength)
        line = line.first(kMaxLineLength) + QChar(0x2026); // "…"
    line.remove(QLatin1Char('\n'));
    line.remove(QLatin1Char('\r'));

    // Only one row goes per call: at 501 lines the oldest is removed, and the new line brings the
    // log back to 501.
    if (int(m_lines.size()) > kMaxLines) {
        beginRemoveRows({}, 0, 0);
        m_lines.pop_front();
        endRemoveRows();
    }
    const int row = int(m_lines.size());
    beginInsertRows({}, row, row);
    m_lines.push_back({std::move(line), kind});
    endInsertRows();
    return row;
}
