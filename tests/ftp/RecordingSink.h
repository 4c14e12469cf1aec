/*
 * Records client events in arrival order as byte lines, each with a short prefix naming its kind.
 * Take hands over the whole log and empties it, so a test can skip the login events and check only
 * what follows. Events reads the log without clearing it, and Errors returns only the error texts
 * with their "E:" prefix stripped.
 */
#pragma once

#include "ftp/FtpEventSink.h"

#include <QByteArrayList>

// Records every client event as one line: "C:" command, "R:" reply, "L:" listing, "E:" error,
// and "connected" / "disconnected".
class RecordingSink : public CFtpEventSink
{
public:
    void OnCommand(const QByteArray& text) override { m_events.append("C:" + text); }
    void OnReply(const QByteArray& text) override { m_events.append("R:" + text); }
    void OnListing(const QByteArray& text) override { m_events.append("L:" + text); }
    void OnError(const QByteArray& text) override { m_events.append("E:" + text); }
    void OnConnected() override { m_events.append("connected"); }
    void OnDisconnected() override { m_events.append("disconnected"); }

    QByteArrayList Take()
    {
        QByteArrayList out;
        // Swapping with an empty list returns the log and leaves the sink empty in a single step.
        out.swap(m_events);
        return out;
    }
    const QByteArrayList& Events() const { return m_events; }
    QByteArrayList Errors() const
    {
        QByteArrayList out;
        for (const QByteArray& e : m_events) {
            if (e.startsWith("E:"))
                out.append(e.mid(2));
        }
        return out;
    }

private:
    QByteArrayList m_events;
};
