// Reply assembly fed line by line: never crashes, the text never outgrows what was fed, and a
// completed reply's code is what its first three characters say.
#include "ftp/FtpText.h"
#include "ftp/ReplyAssembler.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView input(reinterpret_cast<const char*>(data), qsizetype(size));
    CReplyAssembler reply;
    qsizetype fed = 0;
    qsizetype lines = 0;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= input.size(); ++i) {
        if (i < input.size() && input.at(i) != '\n')
            continue;
        const QByteArrayView line = input.sliced(start, i - start);
        start = i + 1;
        fed += line.size();
        ++lines;
        const bool done = reply.FeedLine(line);
        if (reply.Text().size() > fed + lines)
            std::abort();
        if (done) {
            if (reply.Code() != FtpText::LeadingCode(reply.Text()))
                std::abort();
            reply.Reset();
            fed = lines = 0;
        }
    }
    return 0;
}
