#include "platform/ui/ElidedLabel.h"

#include <QFontMetrics>
#include <QTextBoundaryFinder>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using nvl::ElidedLabel;

namespace {

const QString ellipsis = u"\u2026"_s;

// Whether `position` of `text` lies between two user-perceived characters.
bool onGraphemeBoundary(const QString &text, qsizetype position)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.setPosition(position);
    return finder.isAtBoundary();
}

TEST(ElidedLabel, ShowsTheWholeTextWhereItFitsAndAnEllipsisWhereItDoesNot)
{
    struct Case
    {
        const char *name;
        QString text;
    };
    const Case cases[] = {
        {"Latin", u"Four tasks competing for one budget, every arrow a switch"_s},
        {"Thai with marks above and below", u"การมีส่วนร่วมร่วมกันและธรรมาภิบาลแบบร่วมมือที่ยั่งยืน"_s},
        {"Chinese", u"共享贡献与协同治理的四个任务争夺同一份注意力预算"_s},
        {"a word longer than the label", u"Supercalifragilisticexpialidocious"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ElidedLabel label(c.text);
        label.show();
        const QFontMetrics metrics(label.font());
        const int whole = metrics.horizontalAdvance(c.text);
        EXPECT_EQ(label.accessibleName(), c.text);
        EXPECT_GE(label.sizeHint().width(), whole);
        EXPECT_EQ(label.minimumSizeHint().width(), 0) << "a row may squeeze it";

        label.resize(whole + 10, label.sizeHint().height());
        EXPECT_EQ(label.text(), c.text) << "room enough";

        for (const int width : {whole * 2 / 3, whole / 3, metrics.horizontalAdvance(ellipsis) * 3}) {
            SCOPED_TRACE(width);
            label.resize(width, label.sizeHint().height());
            const QString shown = label.text();
            ASSERT_TRUE(shown.endsWith(ellipsis)) << "shown: " << shown.toStdString();
            EXPECT_LE(metrics.horizontalAdvance(shown), width);
            const QString kept = shown.chopped(ellipsis.size());
            EXPECT_FALSE(kept.isEmpty());
            EXPECT_TRUE(c.text.startsWith(kept)) << "kept: " << kept.toStdString();
            EXPECT_TRUE(onGraphemeBoundary(c.text, kept.size())) << "cut inside a character at " << kept.size();
        }

        label.resize(whole + 10, label.sizeHint().height());
        EXPECT_EQ(label.text(), c.text) << "widened again";
        EXPECT_EQ(label.fullText(), c.text);
    }
}

TEST(ElidedLabel, ANewTextOrFontIsFittedAgain)
{
    ElidedLabel label(u"Short"_s);
    label.show();
    label.resize(QFontMetrics(label.font()).horizontalAdvance(u"Short title"_s), 20);
    EXPECT_EQ(label.text(), u"Short"_s);

    label.setFullText(u"Short title that goes on\nand on"_s);
    EXPECT_TRUE(label.text().endsWith(ellipsis)) << label.text().toStdString();
    EXPECT_FALSE(label.text().contains(u'\n')) << "one line";
    EXPECT_EQ(label.accessibleName(), u"Short title that goes on\nand on"_s);

    label.setFullText(u"Short"_s);
    EXPECT_EQ(label.text(), u"Short"_s);
    QFont larger = label.font();
    larger.setPointSizeF(larger.pointSizeF() * 3);
    label.setFont(larger);
    EXPECT_TRUE(label.text().endsWith(ellipsis)) << "a larger font no longer fits: " << label.text().toStdString();
}

} // namespace
