#pragma once

#include <QByteArrayView>
#include <QtGlobal>

// A 64-bit hash of bytes that tells them from any other bytes by a chance of about one in 2^64: a flipped bit, two
// bytes swapped, a byte put in or taken out, a block moved. Fast, not cryptographic: nobody picks the bytes to
// defeat it. Values live in memory only and may change from one build to the next.
quint64 ContentHash(QByteArrayView bytes);
// The hash of the two runs of bytes one after the other, with no copy of them.
quint64 ContentHash(QByteArrayView first, QByteArrayView second);

// The same value reckoned with plain integer arithmetic alone (no vector instructions, no 128-bit products), which
// the machine's own path must match.
quint64 PortableContentHash(QByteArrayView bytes);
