/*
 * Keeps a capped list of entered lines and a browse position into it. AddToHistory resets the
 * position past the newest line. Up and Down move it through Browse, which saves the typed draft
 * when leaving that end and brings it back on returning.
 */
#include "controls/HistoryLineEdit.h"

#include <QKeyEvent>

CHistoryLineEdit::CHistoryLineEdit(QWidget* parent) : QLineEdit(parent) {}

void CHistoryLineEdit::AddToHistory(const QString& line)
{
    if (!line.isEmpty() && (m_history.isEmpty() || m_history.constLast() != line)) {
        m_history.append(line);
        if (m_history.size() > kMaxHistory)
            m_history.removeFirst();
    }
    m_nPosition = m_history.size();
    m_strDraft.clear();
}

void CHistoryLineEdit::Browse(int step)
{
    const qsizetype target = m_nPosition + step;
    // With history [a, b] at position 2, Up shows b, then a; a third Up targets -1 and is ignored.
    if (target < 0 || target > m_history.size())
        return;
    if (m_nPosition == m_history.size())
        m_strDraft = text(); // what was being typed comes back after the newest
    m_nPosition = target;
    setText(m_nPosition == m_history.size() ? m_strDraft : m_history.at(m_nPosition));
}

void CHistoryLineEdit::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Up:
        Browse(-1);
        break;
    case Qt::Key_Down:
        Browse(+1);
        break;
    case Qt::Key_Escape:
        if (text().isEmpty()) {
            QLineEdit::keyPressEvent(event);
            return;
        }
        clear();
        break;
    default:
        QLineEdit::keyPressEvent(event);
        return;
    }
    event->accept();
}
