#pragma once

#include "ftp/FtpEventSink.h"

// Stands in for the window's sink while a background refresh runs: its commands and replies
// are not logged, so that they do not push the user's own lines out of the capped log. The
// client's failures still reach the real sink.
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

private:
    CFtpEventSink* m_pReal;
};
