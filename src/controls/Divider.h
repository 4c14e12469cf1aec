#pragma once

#include <QWidget>

// A thin vertical handle between two columns of a window. Dragging it reports how far it has
// moved since the press; the owner moves the columns.
//
//     connect(divider, &CDivider::dragged, this, [this](int dx) { PlaceColumns(start + dx); });
class CDivider : public QWidget
{
    Q_OBJECT

public:
    explicit CDivider(QWidget* parent = nullptr);

Q_SIGNALS:
    void pressed();
    void dragged(int dx);
    void released();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int m_nPressX = 0;
    bool m_bDragging = false;
};
