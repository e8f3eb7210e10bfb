// The older password scrambler's Decode on any text, and the code page conversion that it ends in.
#include "codec.h"
#include "fuzz_support.h"
#include "settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));

    // A settings field arrives decoded from the file: as code page 950, as Latin-1 (every byte a character) and
    // as raw UTF-16, so that lone surrogates and characters beyond the BMP turn up too.
    const QString fromPage = DecodeCp950(bytes);
    const QString latin = QString::fromLatin1(bytes);
    const QString utf16 = QString(reinterpret_cast<const QChar*>(data), qsizetype(size / 2));
    for (const QString* scrambled : {&fromPage, &latin, &utf16}) {
        const QString plain = Decode(*scrambled);
        // A scrambled text of 2 + 2n digits gives at most n bytes, and a character takes at least one.
        FUZZ_CHECK(plain.size() <= scrambled->size(), *scrambled);
    }

    // What Encode makes of a text of the code page, Decode turns back into the same text.
    if (IsCp950Text(fromPage)) {
        QByteArray encoded;
        FUZZ_CHECK(EncodeCp950(fromPage, &encoded), fromPage);
        if (DecodeCp950(encoded) == fromPage) {
            const int shift = size > 0 ? 65 + data[0] % 26 : 65;
            FUZZ_CHECK(Decode(Encode(fromPage, shift)) == fromPage, fromPage);
        }
    }

    // The code page round trip of what the decoder produced: a rewrite of what was read must give it back.
    QByteArray again;
    if (EncodeCp950(fromPage, &again))
        FUZZ_CHECK(DecodeCp950(again) == fromPage, fromPage);
    return 0;
}
