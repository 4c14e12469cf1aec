/*
 * Derives the two base units from a font and scales dialog units to pixels with rounded 64-bit
 * arithmetic. ToPixels converts edges rather than sizes, so rectangles that touch in dialog units
 * also touch in pixels.
 */
#include "controls/DialogUnits.h"

#include <QFontMetrics>
#include <QStringList>

QFont CDialogUnits::DialogFont()
{
    QFont font;
    font.setFamilies({QStringLiteral("PMingLiU"), QStringLiteral("新細明體"),
                      QStringLiteral("AR PL UMing TW"), QStringLiteral("Noto Sans CJK TC")});
    font.setPointSize(9);
    return font;
}

CDialogUnits::CDialogUnits() : CDialogUnits(DialogFont()) {}

CDialogUnits::CDialogUnits(const QFont& font)
{
    const QFontMetrics metrics(font);
    const int nWidth = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // nWidth over 26 is twice the average letter width, so this rounds the average. A 364-pixel
    // string gives 14, then (14 + 1) / 2 = 7; qMax keeps it at least 1.
    m_nBaseX = qMax(1, (nWidth / 26 + 1) / 2);
    m_nBaseY = qMax(1, metrics.height());
}

int CDialogUnits::MulDiv(int a, int b, int c)
{
    if (c == 0)
        return -1;
    const qint64 product = qint64(a) * b;
    const qint64 divisor = c;
    const bool negative = (product < 0) != (divisor < 0);
    const qint64 absProduct = product < 0 ? -product : product;
    const qint64 absDivisor = divisor < 0 ? -divisor : divisor;
    // Adding half the divisor rounds halves away from zero: 35 / 4 gives (35 + 2) / 4 = 9, and -35
    // gives -9.
    const qint64 quotient = (absProduct + absDivisor / 2) / absDivisor;
    return int(negative ? -quotient : quotient);
}

int CDialogUnits::X(int du) const
{
    return MulDiv(du, m_nBaseX, 4);
}

int CDialogUnits::Y(int du) const
{
    return MulDiv(du, m_nBaseY, 8);
}

QRect CDialogUnits::ToPixels(const QRect& du) const
{
    const int left = X(du.left());
    const int top = Y(du.top());
    // Because edges are rounded separately, a width depends on where the rectangle sits. With base
    // 7, x 7 and width 50 give left 12 and right 100 (399 / 4 rounded), so 88 pixels.
    const int right = X(du.left() + du.width());
    const int bottom = Y(du.top() + du.height());
    return QRect(left, top, right - left, bottom - top);
}

QSize CDialogUnits::ToPixels(const QSize& du) const
{
    return QSize(X(du.width()), Y(du.height()));
}
