/*
 * A left-button drag becomes signals: the press records the pointer's screen x, each move emits
 * the total offset from it, and the left release emits released.
 */
#include "controls/Divider.h"

#include <QMouseEvent>

CDivider::CDivider(QWidget* parent) : QWidget(parent)
{
    setCursor(Qt::SplitHCursor);
    setToolTip(tr("拖曳可調整資料夾清單與訊息的寬度"));
}

void CDivider::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    // Screen coordinates: the handle itself moves while it is dragged.
    m_nPressX = int(event->globalPosition().x());
    m_bDragging = true;
    Q_EMIT pressed();
}

void CDivider::mouseMoveEvent(QMouseEvent* event)
{
    if (m_bDragging)
        Q_EMIT dragged(int(event->globalPosition().x()) - m_nPressX);
}

void CDivider::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_bDragging || event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    m_bDragging = false;
    Q_EMIT released();
}
