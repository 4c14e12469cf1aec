#pragma once

#include "ftp/FtpEventSink.h"

// Stands in for the window's sink while a background refresh runs: its commands and replies
// are not logged, so that they do not push the user's own lines out of the capped log. The
// client's failures and the end of the session still reach the real sink.
class CQuietSink : public CFtpEventSink
{
public:
    explicit CQuietSink(CFtpEventSink* pReal) : m_pReal(pReal) {}

    void OnError(const QByteArray& text) override
    {
        if (m_pReal)
            m_pReal->OnError(text);
    }
    void OnAlert(const QByteArray& text) override
    {
        if (m_pReal)
            m_pReal->OnAlert(text);
    }
    void OnConnected() override
    {
        if (m_pReal)
            m_pReal->OnConnected();
    }
    void OnDisconnected() override
    {
        if (m_pReal)
            m_pReal->OnDisconnected();
    }

private:
    CFtpEventSink* m_pReal;
};
