#pragma once

#include <QByteArray>

// One reply of the control connection, handed whole from the connection to the commands.
struct FtpReply
{
    // What atoi() reads from the text's first three characters; 0 when no reply came, when
    // the text does not begin with a number, or when the reply ended the session.
    int m_nCode = 0;
    // The lines as CReplyAssembler joins them: by '\n', a line under three characters glued
    // to the next, and the line feed after the last line kept when the reply did not finish.
    // One text rather than a list, because that is the form every command reads and a reply
    // near its size bound is then held only once.
    QByteArray m_baText;
    // It broke a bound or its deadline: the session has ended, with one error event.
    bool m_bBroken = false;
};
