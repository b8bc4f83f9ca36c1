#include "platform/os/CodePage.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace platform::os {

namespace {
constexpr const char* CodecName = "windows-1252";
}

QString CodePage::decode(QByteArrayView bytes)
{
    QStringDecoder decoder(CodecName);
    return decoder.decode(bytes);
}

QByteArray CodePage::encode(QStringView text)
{
    QStringEncoder encoder(CodecName);
    QByteArray bytes = encoder.encode(text);
    if (!encoder.hasError())
        return bytes;

    // Rare slow path: encode one code point at a time so that only the missing ones turn into
    // "?" (the codec's own substitute would be a control character).
    bytes.clear();
    bytes.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype width = (text[i].isHighSurrogate() && i + 1 < text.size()
                                 && text[i + 1].isLowSurrogate()) ? 2 : 1;
        QStringEncoder single(CodecName);
        const QByteArray one = single.encode(text.mid(i, width));
        if (single.hasError() || one.size() != 1)
            bytes.append('?');
        else
            bytes.append(one);
        i += width;
    }
    return bytes;
}

} // namespace platform::os
