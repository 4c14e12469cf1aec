/*
 * Decodes server bytes as UTF-8 when they are error-free UTF-8, otherwise as Big5, or as Latin-1
 * where no Big5 codec is available.
 */
#include "engine/ServerText.h"

#include <QStringDecoder>

namespace ServerText {

QString Decode(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    QStringDecoder big5("Big5");
    return big5.isValid() ? QString(big5(bytes)) : QString::fromLatin1(bytes);
}

} // namespace ServerText
