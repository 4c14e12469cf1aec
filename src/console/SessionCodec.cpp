/*
 * Decode switches the session to CP950 on the first bytes that are not valid UTF-8, and Encode
 * follows that choice until Reset.
 */
#include "console/SessionCodec.h"

#include "console/DisplayText.h"

QString CSessionCodec::Decode(const QByteArray& bytes)
{
    if (DisplayText::IsValidUtf8(bytes))
        return QString::fromUtf8(bytes);
    m_bLegacy = true;
    return DisplayText::DecodeCp950(bytes);
}

std::optional<QByteArray> CSessionCodec::Encode(const QString& text) const
{
    return m_bLegacy ? DisplayText::EncodeCp950(text) : DisplayText::EncodeUtf8(text);
}
