#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The text rule of one server session: lines are shown as UTF-8 when valid, else as Big5;
// typed text goes out as UTF-8 until the session has shown Big5, then as Big5 until Reset()
// (called at each login).
class CSessionCodec
{
public:
    QString Decode(const QByteArray& bytes);
    // Nothing when the session's encoding cannot hold the text: it is refused, never sent
    // with characters replaced.
    std::optional<QByteArray> Encode(const QString& text) const;
    void Reset() { m_bLegacy = false; }
    bool IsLegacy() const { return m_bLegacy; }

private:
    bool m_bLegacy = false;
};
