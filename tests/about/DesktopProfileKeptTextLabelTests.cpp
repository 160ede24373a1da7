/*
 * Holds a label that keeps its laid-out text to the behaviour of a plain QLabel. The fixture puts
 * one of each in the same window, applies the same geometry and changes to both, and compares
 * their size hints and grabbed pixels. One test varies text, font and size; the other makes a
 * chain of changes and reads layoutsMade to see that text is laid out again when needed and not on
 * a mere repaint. In both, show must run before place, and place before any comparison.
 */
#include "about/profile/DesktopProfileChapterKit.h"

#include <QLabel>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace Qt::StringLiterals;

namespace nvl {
namespace {

namespace Kit = DesktopProfileChapterKit;

// A kept label and a plain QLabel of the same text, font and size side by side on the
// page's paper in a shown window.
class DesktopProfileKeptTextLabelTest : public ::testing::Test
{
protected:
    void show(const QString &text, const QFont &font)
    {
        // Assigning a new window destroys the one from an earlier call, so a test can call show
        // once per case; label pointers taken before that no longer hold.
        window = std::make_unique<QWidget>();
        window->setAutoFillBackground(true);
        QPalette palette = window->palette();
        // expectSamePictures compares against an image filled with this same colour, so the window
        // behind the labels must use it too.
        palette.setColor(QPalette::Window, Kit::paper);
        window->setPalette(palette);
        // static_cast is not checked at run time: keptLabel has to return a KeptTextLabel for this
        // to hold.
        kept = static_cast<Kit::KeptTextLabel *>(Kit::keptLabel(text, font, Kit::secondaryInk, window.get()));
        plain = Kit::label(text, font, Kit::secondaryInk, false, window.get());
        window->resize(900, 300);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    void place(QSize size)
    {
        // Both labels share the same x and size and differ only in y, so their text meets the
        // pixel grid alike. The kept label must stay under 140 high to keep clear of the other.
        kept->setGeometry(QRect(QPoint(10, 10), size));
        plain->setGeometry(QRect(QPoint(10, 150), size));
    }

    QImage picture(QLabel *label) const
    {
        // Grabbing from the window rather than the label includes the paper behind the text. The
        // common format lets the images be compared directly.
        return window->grab(label->geometry()).toImage().convertToFormat(QImage::Format_ARGB32);
    }

    void expectSamePictures(const char *what) const
    {
        EXPECT_EQ(kept->sizeHint(), plain->sizeHint()) << what;
        EXPECT_EQ(kept->minimumSizeHint(), plain->minimumSizeHint()) << what;
        const QImage mine = picture(kept);
        const QImage theirs = picture(plain);
        // The count and the first differing position only feed the failure message; the verdict
        // comes from comparing the whole images.
        int differ = 0;
        QPoint first(-1, -1);
        // The smaller of the two sizes bounds the loops, so images of different size are not read
        // out of range. differ++ runs only for a differing pixel, and its old value of 0 marks the
        // first.
        for (int y = 0; y < std::min(mine.height(), theirs.height()); ++y)
            for (int x = 0; x < std::min(mine.width(), theirs.width()); ++x)
                if (mine.pixel(x, y) != theirs.pixel(x, y) && differ++ == 0)
                    first = QPoint(x, y);
        EXPECT_EQ(mine, theirs) << what << ": " << kept->text().toStdString() << " " << differ
                                << " pixels differ, first at " << first.x() << "," << first.y() << " of "
                                << mine.width() << "x" << mine.height();
        // Something was drawn: not every pixel is the paper.
        QImage paper(mine.size(), mine.format());
        // Two labels that both drew nothing would match each other, so text that isn't empty must
        // also differ from bare paper.
        paper.fill(Kit::paper);
        if (!kept->text().isEmpty()) {
            EXPECT_NE(mine, paper) << what;
        }
    }

    std::unique_ptr<QWidget> window;
    Kit::KeptTextLabel *kept = nullptr;
    QLabel *plain = nullptr;
};

TEST_F(DesktopProfileKeptTextLabelTest, DrawsWhatAPlainLabelDrawsPixelForPixel)
{
    const QFont mono = Kit::styleFont(TextStyle::caption2, QFont::Normal, LandingFonts::Design::monospaced);
    const QFont large = Kit::pointFont(26, QFont::DemiBold);
    struct Case
    {
        QString text;
        QFont font;
        QSize extra; // added to the size hint; negative cuts the text
    };
    // The rows cover an exact fit, spare room, a box too small for its text, Thai and Chinese
    // script, and leading, doubled and trailing spaces.
    const Case cases[] = {
        {u"[ 03 / 05 ]"_s, mono, QSize(0, 0)},
        {u"[ 03 / 05 ]"_s, mono, QSize(40, 1)},
        {u"[ 03 / 05 ]"_s, mono, QSize(3, 2)},
        {u"[ 12 / 40 ]"_s, large, QSize(-30, -5)},
        {u"วิธีการทำงาน"_s, mono, QSize(0, 3)},
        {u"工作方法"_s, large, QSize(7, 0)},
        {u" spaced  out "_s, mono, QSize(0, 0)},
    };
    for (const Case &c : cases) {
        show(c.text, c.font);
        place(plain->sizeHint() + c.extra);
        expectSamePictures("as laid out");
    }
}

TEST_F(DesktopProfileKeptTextLabelTest, LaysItsTextOutAgainOnlyWhenWhatItDrawsChanges)
{
    show(u"[ 01 / 05 ]"_s, Kit::styleFont(TextStyle::caption2, QFont::Normal, LandingFonts::Design::monospaced));
    place(plain->sizeHint());
    expectSamePictures("first");
    // Later counts are measured from here, since the number of layouts made while first showing
    // the label is not fixed beyond being at least one.
    const int first = kept->layoutsMade();
    EXPECT_GE(first, 1);
    kept->repaint();
    picture(kept);
    EXPECT_EQ(kept->layoutsMade(), first) << "a repaint of the same text";

    struct Change
    {
        const char *what;
        std::function<void(QLabel *)> apply;
    };
    // The changes pile up on the same two labels, so order matters. The right alignment stays set
    // through all the rows after it, which keeps those rows out of the layout count below.
    const Change changes[] = {
        {"text", [](QLabel *label) { label->setText(u"[ 04 / 05 ]"_s); }},
        {"width", [](QLabel *label) { label->resize(label->width() - 25, label->height()); }},
        {"height", [](QLabel *label) { label->resize(label->width(), label->height() + 7); }},
        {"language", [](QLabel *label) { label->setText(u"[ ๐๔ / ๐๕ ]"_s); }},
        {"font", [](QLabel *label) { label->setFont(Kit::pointFont(20, QFont::Bold)); }},
        {"alignment", [](QLabel *label) { label->setAlignment(Qt::AlignLeft | Qt::AlignBottom); }},
        {"right alignment", [](QLabel *label) { label->setAlignment(Qt::AlignRight | Qt::AlignVCenter); }},
        {"earlier text", [](QLabel *label) { label->setText(u"[ 04 / 05 ]"_s); }},
        {"margin", [](QLabel *label) { label->setMargin(3); }},
        {"no margin", [](QLabel *label) { label->setMargin(0); }},
        {"empty", [](QLabel *label) { label->setText(QString()); }},
    };
    for (const Change &change : changes) {
        // Read afresh for each row, so the check is for exactly one more layout per change,
        // however many came before.
        const int before = kept->layoutsMade();
        change.apply(kept);
        change.apply(plain);
        expectSamePictures(change.what);
        // Empty and right-aligned text is checked by its pixels alone. The count is thus tested
        // for the rows from text to alignment, six in all.
        if (!kept->text().isEmpty() && !(kept->alignment() & Qt::AlignRight)) {
            EXPECT_EQ(kept->layoutsMade(), before + 1) << change.what;
        }
    }
}

} // namespace
} // namespace nvl
