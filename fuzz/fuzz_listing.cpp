// Listing lines, alone and as a whole listing split at CR LF: every line yields a record whose
// name is part of the line, and the attribute is only ever the folder bit.
#include "ftp/FtpFileInfo.h"
#include "ftp/ListParser.h"

#include <cstdlib>

namespace {

void Check(QByteArrayView line)
{
    FtpFileInfo info;
    if (!ListParser::ParseListLine(line, info, 1'750'000'000))
        std::abort();
    if (info.m_szFullName.size() > line.size() || !line.contains(info.m_szFullName))
        std::abort();
    if (info.m_attribute != 0 && info.m_attribute != FtpFileInfo::kDirectory)
        std::abort();
    if (info.m_ctime != info.m_mtime || info.m_atime != info.m_mtime)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView input(reinterpret_cast<const char*>(data), qsizetype(size));
    Check(input);
    qsizetype start = 0;
    for (;;) {
        const qsizetype end = input.indexOf("\r\n", start);
        if (end < 0)
            break;
        Check(input.sliced(start, end - start));
        start = end + 2;
    }
    return 0;
}
