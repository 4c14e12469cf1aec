#include "transfer/TransferText.h"

#include "res/StringTable.h"

#include <QStringDecoder>

#include <charconv>
#include <cmath>

namespace TransferText {

QString Fixed(double dValue, int nDecimals)
{
    if (!std::isfinite(dValue))
        return QString::number(dValue);
    char buffer[400];
    const auto result =
        std::to_chars(buffer, buffer + sizeof(buffer), dValue, std::chars_format::fixed, nDecimals);
    if (result.ec != std::errc())
        return QString::number(dValue, 'f', nDecimals);
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

QString StatusText(int nStringId, const QString& strText)
{
    const QString text = StringTable::Text(nStringId);
    return text.contains(QLatin1String("%1")) ? text.arg(strText) : text;
}

QString ServerText(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    QStringDecoder big5("Big5");
    return big5.isValid() ? QString(big5(bytes)) : QString::fromLatin1(bytes);
}

QString SpeedText(double dBytesPerMs)
{
    if (dBytesPerMs < 1.0)
        return StringTable::Text(IDS_BYTES_PER_SEC).arg(Fixed(dBytesPerMs * 1024.0, 0));
    if (dBytesPerMs < 10.0)
        return StringTable::Text(IDS_KB_PER_SEC).arg(Fixed(dBytesPerMs, 2));
    return StringTable::Text(IDS_KB_PER_SEC).arg(Fixed(dBytesPerMs, 0));
}

QString FormatSize(qint64 nBytes)
{
    if (nBytes < 1024)
        return StringTable::Text(IDS_BYTES).arg(nBytes);
    if (nBytes < 1048576)
        return StringTable::Text(IDS_KB).arg(Fixed(double(nBytes) / 1024.0, 1));
    return StringTable::Text(IDS_MB).arg(Fixed(double(nBytes) / 1048576.0, 2));
}

QString TimeLeftText(qint64 nSeconds, qint64 nBytesDone, qint64 nTotalSize)
{
    const QString size =
        StringTable::Text(IDS_SIZE_PART).arg(FormatSize(nBytesDone), FormatSize(nTotalSize));
    QString time;
    if (nSeconds < 60) {
        time = StringTable::Text(IDS_SECONDS).arg(nSeconds);
    } else {
        const qint64 m = nSeconds / 60;
        const qint64 s = nSeconds % 60;
        time = s == 0 ? StringTable::Text(IDS_MINUTES).arg(m)
                      : StringTable::Text(IDS_MINUTES_SECONDS)
                            .arg(QString::number(m), QString::number(s));
    }
    return StringTable::Text(IDS_TIME_LEFT).arg(time, size);
}

} // namespace TransferText
