/*
 * Accumulates lines in m_baReply until FeedLine reports completion. Only Reset clears that state,
 * so it must be called before each new reply.
 */
#include "ftp/ReplyAssembler.h"

#include "ftp/FtpText.h"

void CReplyAssembler::Reset()
{
    m_baReply.clear();
    m_bMultiLine = false;
    m_nExpectedCode = 0;
}

bool CReplyAssembler::FeedLine(QByteArrayView line)
{
    m_baReply += line;
    if (line.size() < 3)
        return false;

    const bool continued = line.size() > 3 && line.at(3) == '-';
    if (!m_bMultiLine) {
        if (!continued)
            return true;
        m_nExpectedCode = FtpText::LeadingCode(line);
        m_bMultiLine = true;
    } else if (FtpText::LeadingCode(line) == m_nExpectedCode && !continued) {
        return true;
    }
    m_baReply += '\n';
    return false;
}

int CReplyAssembler::Code() const
{
    return FtpText::LeadingCode(m_baReply);
}
