#pragma once

#include <QFont>
#include <QRect>

// Converts dialog-template units to pixels for one font, the way dialog templates are laid
// out: x units are quarters of the font's average character width, y units eighths of its
// height. Build one from the dialog font and convert every template rectangle with it:
//
//     CDialogUnits units;                 // the standard dialog font
//     widget->setGeometry(units.ToPixels(QRect(7, 7, 50, 14)));
class CDialogUnits
{
public:
    // The 9-point dialog font with its CJK fallbacks.
    static QFont DialogFont();

    CDialogUnits();
    explicit CDialogUnits(const QFont& font);

    int BaseX() const { return m_nBaseX; }
    int BaseY() const { return m_nBaseY; }

    int X(int du) const;
    int Y(int du) const;
    QRect ToPixels(const QRect& du) const;
    QSize ToPixels(const QSize& du) const;

    // a * b / c rounded to the nearest integer, halves away from zero, with a 64-bit product;
    // -1 when c is 0.
    static int MulDiv(int a, int b, int c);

private:
    int m_nBaseX = 0;
    int m_nBaseY = 0;
};
