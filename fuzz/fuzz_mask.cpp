// Password masking: the shown text is bounded by the command, and a password in a login,
// password-change, account or password-attribute command never shows in clear.
#include "ftp/FtpText.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    const QByteArray shown = FtpText::MaskCommand(input);
    if (shown.size() > input.size() + 16)
        std::abort();

    // The fuzzed bytes as one word between markers, in every password position: no part of
    // the marked word may show.
    QByteArray secret = input;
    for (char& c : secret) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f' || c == '*' ||
            c == '#')
            c = 'x';
    }
    secret = "#Q" + secret + "Q#";
    const QByteArray forms[] = {"PASS " + secret,
                                "pass  " + secret,
                                "SITE PSWD " + secret + " other",
                                "SITE PSWD old " + secret,
                                "SITE ADDUSER bob " + secret,
                                "SITE SETATTR bob password " + secret,
                                "SITE SETATTR bob  password\t" + secret};
    for (const QByteArray& command : forms) {
        if (FtpText::MaskCommand(command).contains('#'))
            std::abort();
    }
    return 0;
}
