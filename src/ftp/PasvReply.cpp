/*
 * Parses 227 and 229 passive-mode replies into a PasvReply, leaving m_bValid false on any
 * mismatch. Both parsers start from Parenthesised. ParsePasv cuts the text into six numbers
 * through FtpText. ParseEpsv splits on the reply's own delimiter and yields only a port, leaving
 * the host empty.
 */
#include "ftp/PasvReply.h"

#include "ftp/FtpText.h"

namespace {

// The text inside the first parentheses, or as much of it as there is.
QByteArrayView Parenthesised(QByteArrayView reply)
{
    // Without '(' the text is kept from its start, and without ')' it runs to its end.
    const qsizetype open = reply.indexOf('(');
    if (open >= 0)
        reply = reply.sliced(open + 1);
    const qsizetype close = reply.indexOf(')');
    if (close >= 0)
        reply = reply.first(close);
    return reply;
}

} // namespace

PasvReply PasvReply::ParsePasv(QByteArrayView reply)
{
    PasvReply result;
    QByteArrayList fields;
    if (FtpText::SplitFields(Parenthesised(reply), ',', fields) != 6)
        return result;

    int numbers[6];
    for (int i = 0; i < 6; ++i) {
        const qint64 n = FtpText::ParseDecimal(fields.at(i));
        if (n < 0 || n > 255)
            return result;
        numbers[i] = static_cast<int>(n);
    }
    // For example, (192,168,1,2,19,137) gives port 19 * 256 + 137 = 5001 on host 192.168.1.2.
    result.m_nPort = numbers[4] * 256 + numbers[5];
    if (result.m_nPort == 0)
        return result;
    result.m_baHost = QByteArray::number(numbers[0]) + '.' + QByteArray::number(numbers[1]) + '.' +
                      QByteArray::number(numbers[2]) + '.' + QByteArray::number(numbers[3]);
    result.m_bValid = true;
    return result;
}

PasvReply PasvReply::ParseEpsv(QByteArrayView reply)
{
    PasvReply result;
    const qsizetype open = reply.indexOf('(');
    if (open < 0)
        return result;
    const QByteArrayView inner = Parenthesised(reply);
    // Five characters is the shortest possible form, "|||p|".
    if (inner.size() < 5)
        return result;
    const char delimiter = inner.front();
    // The delimiter must be printable ASCII other than a digit, so it cannot be mistaken for part
    // of the port.
    if (delimiter < 33 || delimiter > 126 || (delimiter >= '0' && delimiter <= '9'))
        return result;

    const QList<QByteArrayView> parts = [&] {
        QList<QByteArrayView> out;
        qsizetype start = 0;
        for (qsizetype i = 0; i <= inner.size(); ++i) {
            if (i == inner.size() || inner.at(i) == delimiter) {
                out.append(inner.sliced(start, i - start));
                start = i + 1;
            }
        }
        return out;
    }();
    // "|||port|" splits into "", "", "", "port", "".
    if (parts.size() != 5 || !parts[1].isEmpty() || !parts[2].isEmpty() || !parts[4].isEmpty())
        return result;
    const QByteArrayView digits = parts[3];
    // The port may have at most five digits, all decimal, and must lie in 1-65535: "99999" passes
    // the digit check but fails the range.
    if (digits.isEmpty() || digits.size() > 5)
        return result;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return result;
    }
    const qint64 port = FtpText::ParseDecimal(digits);
    if (port < 1 || port > 65535)
        return result;
    result.m_nPort = static_cast<int>(port);
    result.m_bValid = true;
    return result;
}
