#include "engine/EntryName.h"

#include "engine/ServerText.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace EntryName {

bool IsSafe(QByteArrayView name)
{
    if (name.isEmpty() || name == "." || name == "..")
        return false;
    // "C:x" names another drive's folder on Windows, wherever it is written.
    if (name.size() >= 2 && name[1] == ':' && QChar::isLetter(uchar(name[0])))
        return false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const auto byte = uchar(name[i]);
        // A Big5 character's second byte may be 0x5C ("功" is A5 5C): it is no separator.
        // A pair like this never hides '/', ':' or a control byte, and in UTF-8 a lead byte
        // is never followed by an ASCII one.
        if (byte >= 0x81 && byte <= 0xFE && i + 1 < name.size()) {
            const auto next = uchar(name[i + 1]);
            if ((next >= 0x40 && next <= 0x7E) || (next >= 0xA1 && next <= 0xFE)) {
                ++i;
                continue;
            }
        }
        if (byte == '/' || byte == '\\' || byte < 0x20 || byte == 0x7F)
            return false;
    }
    return true;
}

std::optional<QString> LocalName(const QByteArray& serverName)
{
    if (!IsSafe(serverName))
        return std::nullopt;
    QString name = ServerText::Decode(serverName);
    // Decoding can't bring a separator back, but C1 controls and odd code points may come.
    for (const QChar ch : name) {
        if (ch == u'/' || ch == u'\\' || ch.category() == QChar::Other_Control)
            return std::nullopt;
    }
#ifdef Q_OS_WIN
    for (QChar& ch : name) {
        if (QStringView(u"<>:\"|?*").contains(ch))
            ch = u'_';
    }
    while (name.endsWith(u'.') || name.endsWith(u' '))
        name.chop(1);
    if (name.isEmpty())
        return std::nullopt;
#endif
    return name;
}

std::optional<QByteArray> ServerName(const QString& localName, bool bLegacy)
{
    QStringEncoder encoder(bLegacy ? "Big5" : "UTF-8", QStringConverter::Flag::Stateless);
    if (!encoder.isValid())
        return std::nullopt;
    QByteArray bytes = encoder(localName);
    // A character the encoding lacks comes out as a stand-in: the way back shows it.
    QStringDecoder decoder(bLegacy ? "Big5" : "UTF-8", QStringConverter::Flag::Stateless);
    if (encoder.hasError() || decoder(bytes) != localName || !IsSafe(bytes))
        return std::nullopt;
    return bytes;
}

} // namespace EntryName
