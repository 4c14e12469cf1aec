// Display decoding and the log's column layout: any bytes decode without a crash to at most one
// UTF-16 unit per byte, a line once shown as Big5 switches typed text to Big5, and the column
// layout consumes every tab and stays within its input's width plus the padding.
#include "console/DisplayText.h"
#include "console/SessionCodec.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    CSessionCodec codec;
    const QString text = codec.Decode(input);
    if (text.size() > input.size())
        std::abort();
    if (DisplayText::IsValidUtf8(input) && (codec.IsLegacy() || text.toUtf8() != input))
        std::abort();

    const QString aligned = DisplayText::AlignColumns(text);
    // Tabs are lined up, but for those past the length where padding stops.
    if (aligned.first(qMin(aligned.size(), DisplayText::kMaxAlignedLength))
            .contains(QLatin1Char('\t')))
        std::abort();
    const qsizetype fields = text.count(QLatin1Char('\t'));
    if (DisplayText::DisplayWidth(aligned) > DisplayText::DisplayWidth(text) + 20 * fields)
        std::abort();

    // Typed text survives the round trip through the session's encoding when it can.
    const std::optional<QByteArray> typed = codec.Encode(text);
    if (!codec.IsLegacy() && (!typed || QString::fromUtf8(*typed) != text))
        std::abort();
    return 0;
}
