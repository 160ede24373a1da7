#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <optional>

namespace nvl::base64 {

// Appends `bytes` as Base64 exactly as QByteArray::toBase64() writes it (the standard
// alphabet, padded), straight into `out`: no other buffer of the text's size is made.
void append(QByteArray &out, QByteArrayView bytes);

// The bytes of Base64 text in the one form append() writes: the standard alphabet,
// padded, and no other character at all. Anything else gives nullopt; whether it is
// Base64 in some other spelling is for QByteArray::fromBase64Encoding() to judge.
std::optional<QByteArray> decodeStrict(QByteArrayView text);

// The number of bytes that decodeStrict() gives for `text`, judged by its length and
// padding alone; nullopt when the length is no multiple of four.
std::optional<qsizetype> decodedSize(QByteArrayView text);

// Decodes `text` as decodeStrict() does, into `out`, which has room for
// decodedSize(text) bytes; false for text decodeStrict() refuses. A long text can be
// decoded this way part by part, at any multiple of four characters.
bool decodeStrictInto(QByteArrayView text, char *out);

} // namespace nvl::base64
