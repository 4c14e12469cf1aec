#pragma once

#include <QByteArray>
#include <QByteArrayView>

// Builds one FTP reply from its lines: feed a line (without its line end) and learn whether
// the reply is complete.
//
//   220 Ready                    single line
//   230-Welcome                  multi-line: ends at a line with the same code and no '-'
//   231 anything                   (another code inside does not end it)
//   230 Done
//   OK / ""                      lines under three characters are glued to the next line
class CReplyAssembler
{
public:
    void Reset();

    // Appends the line; true when it completes the reply.
    bool FeedLine(QByteArrayView line);

    // The reply's lines joined by '\n', without carriage returns or a final line feed.
    const QByteArray& Text() const { return m_baReply; }

    // The code atoi() reads from the first three characters of the text; 0 when none.
    int Code() const;

private:
    QByteArray m_baReply;
    bool m_bMultiLine = false;
    int m_nExpectedCode = 0;
};
