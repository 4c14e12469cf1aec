#pragma once

#include <QTimer>
#include <QWidget>

// The looping picture of a transfer: a page travels from the server to the computer for a
// download and back for an upload. Painted by code, on a transparent background.
class CTransferAnimation : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kFrames = 16;

    explicit CTransferAnimation(QWidget* parent = nullptr);

    void SetDownload(bool bDownload);
    bool IsDownload() const { return m_bDownload; }
    // Plays from the first frame, repeating without end.
    void Play();
    void Stop();
    bool IsPlaying() const { return m_timer.isActive(); }
    int Frame() const { return m_nFrame; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void PaintServer(QPainter& painter, const QRectF& rect) const;
    void PaintComputer(QPainter& painter, const QRectF& rect) const;
    void PaintPage(QPainter& painter, const QPointF& centre, qreal size) const;

    QTimer m_timer;
    int m_nFrame = 0;
    bool m_bDownload = true;
};
