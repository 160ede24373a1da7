#include "reader/DesktopSVGExport.h"

#include <QJsonObject>
#include <gtest/gtest.h>
#include <ostream>

using namespace Qt::StringLiterals;
using namespace nvl;

namespace {

const QByteArray pngStart = QByteArray::fromHex("89504e470d0a1a0a0000000d49484452");

QString base64(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toBase64());
}

struct AnswerCase
{
    const char *name;
    QJsonValue value;
    bool accepted;
};

void PrintTo(const AnswerCase &answer, std::ostream *out)
{
    *out << answer.name;
}

class AcceptedPNG : public ::testing::TestWithParam<AnswerCase>
{
};

TEST_P(AcceptedPNG, TakesOnlyStrictBase64OfPNGBytes)
{
    const AnswerCase &answer = GetParam();
    const std::optional<QByteArray> png = DesktopSVGExport::acceptedPNG(answer.value);
    EXPECT_EQ(png.has_value(), answer.accepted);
    if (png) {
        EXPECT_EQ(*png, QByteArray::fromBase64(answer.value.toString().toLatin1()));
    }
}

// Fourteen bytes: twenty characters, the last of them padding.
const QString padded = base64(pngStart.left(14));

INSTANTIATE_TEST_SUITE_P(DesktopSVGExport, AcceptedPNG,
    ::testing::Values(AnswerCase {"PNGBytes", base64(pngStart), true}, AnswerCase {"PaddedPNGBytes", padded, true},
        AnswerCase {"SignatureAlone", base64(pngStart.left(8)), true},
        AnswerCase {"ShorterThanTheSignature", base64(pngStart.left(7)), false},
        AnswerCase {"GIFBytes", base64("GIF89a\x01\x00\x01\x00"), false},
        AnswerCase {"SignatureNotAtTheStart", base64(" " + pngStart), false}, AnswerCase {"Empty", u""_s, false},
        AnswerCase {"PaddingDropped", padded.chopped(1), false},
        AnswerCase {"LineBreakInside", base64(pngStart).insert(12, u'\n'), false},
        AnswerCase {"SpaceAtTheEnd", QString(base64(pngStart) + u' '), false},
        AnswerCase {"PaddingInTheMiddle", QString(padded + padded), false},
        AnswerCase {"URLAlphabet", base64(pngStart + "\xfb\xff").replace(u'+', u'-').replace(u'/', u'_'), false},
        AnswerCase {"NonASCII", base64(pngStart).replace(0, 1, u"\u00e9"_s), false},
        AnswerCase {"Number", QJsonValue(42), false}, AnswerCase {"Null", QJsonValue(), false},
        AnswerCase {"Object", QJsonObject {{u"png"_s, base64(pngStart)}}, false}),
    [](const ::testing::TestParamInfo<AnswerCase> &info) { return std::string(info.param.name); });

} // namespace
