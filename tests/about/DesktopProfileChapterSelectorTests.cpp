#include "about/profile/DesktopProfileChapterKit.h"
#include "about/profile/DesktopProfileChapterSelector.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPainter>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace Qt::StringLiterals;

namespace nvl {
namespace {

namespace Kit = DesktopProfileChapterKit;

// A chapter button as plain widgets draw it: its focus ring on the paper, then the rule
// and the labels over it, each painting itself.
class PlainButton final : public QWidget
{
public:
    PlainButton(QAbstractButton &button, QWidget *parent)
        : QWidget(parent)
        , m_focus(button.hasFocus())
    {
        setGeometry(button.geometry());
        for (QWidget *part : button.findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            if (auto *text = qobject_cast<QLabel *>(part)) {
                QLabel *copy = Kit::label(
                    text->text(), text->font(), text->palette().color(QPalette::WindowText), text->wordWrap(), this);
                copy->setGeometry(text->geometry());
            } else {
                auto *rule = new QWidget(this);
                rule->setPalette(part->palette());
                rule->setBackgroundRole(QPalette::Window);
                rule->setAutoFillBackground(true);
                rule->setGeometry(part->geometry());
            }
        }
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Kit::paper);
        if (m_focus) {
            painter.setPen(QPen(Kit::ruleInk, 1, Qt::DotLine));
            painter.drawRect(rect().adjusted(0, 0, -1, -1));
        }
    }

private:
    bool m_focus;
};

class DesktopProfileChapterSelectorTest : public ::testing::Test
{
protected:
    DesktopProfileChapterSelector &show(const QStringList &titles, int width)
    {
        window = std::make_unique<QWidget>();
        selector = new DesktopProfileChapterSelector(titles, 1, u"method"_s, nullptr, window.get());
        selector->setFixedWidth(width);
        selector->adjustSize();
        window->resize(selector->size());
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        return *selector;
    }

    // The selector as it paints itself, and as plain widgets of the same parts paint it.
    std::pair<QImage, QImage> pictures(QImage::Format format)
    {
        QImage kept(selector->size(), format);
        kept.fill(Qt::red);
        selector->render(&kept);
        QWidget plain;
        plain.resize(selector->size());
        for (int i = 0; selector->button(i); ++i)
            new PlainButton(*selector->button(i), &plain);
        QImage drawn(selector->size(), format);
        drawn.fill(Kit::paper);
        plain.render(&drawn);
        return {kept, drawn};
    }

    std::unique_ptr<QWidget> window;
    DesktopProfileChapterSelector *selector = nullptr;
};

// The buttons keep their pictures; each is, pixel for pixel, what the plain widgets draw:
// checked and not, focused, wrapped, in other scripts and right to left, on the formats a
// window's backing store comes in.
TEST_F(DesktopProfileChapterSelectorTest, AButtonsKeptPictureIsWhatItsPartsDraw)
{
    const struct
    {
        const char *name;
        QStringList titles;
        int width;
    } cases[] = {
        {"short titles", {u"Start"_s, u"Build"_s, u"Plan"_s}, 420},
        {"wrapped titles",
            {u"Start from the whole picture"_s, u"Plan the paths between people"_s, u"Test, measure, refine"_s,
                u"Put ideas into practice early"_s},
            480},
        {"Thai and Chinese", {u"เริ่มจากภาพรวมทั้งหมด"_s, u"从整体出发"_s, u"分层建立治理"_s}, 360},
        {"right to left", {u"ابدأ من الصورة الكاملة"_s, u"התחל מהתמונה כולה"_s}, 300},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        show(c.titles, c.width);
        for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied}) {
            const auto [kept, drawn] = pictures(format);
            EXPECT_EQ(kept, drawn) << "format " << format;
        }
    }
}

// Whatever a button draws that changes draws anew: the selection, the focus ring, the
// width (and with it the title's wrapping).
TEST_F(DesktopProfileChapterSelectorTest, AChangeOfWhatAButtonDrawsDrawsItAnew)
{
    show({u"Start from the whole picture"_s, u"Build governance in layers"_s, u"Plan the paths"_s}, 480);
    window->activateWindow();
    const auto focus = [&](int index) {
        selector->button(index)->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return selector->button(index)->hasFocus(); }));
    };
    focus(2);
    const struct
    {
        const char *name;
        std::function<void()> change;
    } changes[] = {
        {"another selection", [&] { selector->setSelected(2); }},
        // Back and forth: each button draws from the picture it kept of its look before.
        {"the selection back", [&] { selector->setSelected(1); }},
        {"the selection forth", [&] { selector->setSelected(2); }},
        {"focus on another button", [&] { focus(0); }},
        {"narrower",
            [&] {
                selector->setFixedWidth(260);
                selector->adjustSize();
            }},
        {"focus gone", [&] { selector->button(0)->clearFocus(); }},
    };
    QImage before = pictures(QImage::Format_RGB32).first;
    for (const auto &c : changes) {
        SCOPED_TRACE(c.name);
        c.change();
        const auto [kept, drawn] = pictures(QImage::Format_RGB32);
        EXPECT_EQ(kept, drawn);
        EXPECT_NE(kept, before);
        before = kept;
    }
}

// The selection passes back and forth: each part has the same palette in the same state
// each time, in its state's ink, and follows a new palette over the selector.
TEST_F(DesktopProfileChapterSelectorTest, APartsInkIsTheSameEachTimeAndFollowsANewPaletteOverIt)
{
    show({u"Start"_s, u"Build"_s, u"Plan"_s}, 420);
    QLabel *title = selector->button(0)->findChildren<QLabel *>().last();
    const QPalette unchecked = title->palette();
    selector->setSelected(0);
    EXPECT_EQ(title->palette().color(QPalette::WindowText), QColor(Qt::white));
    const QPalette checked = title->palette();
    for (int round = 0; round < 2; ++round) {
        selector->setSelected(1);
        EXPECT_EQ(title->palette(), unchecked) << round;
        selector->setSelected(0);
        EXPECT_EQ(title->palette(), checked) << round;
    }
    // A new palette over the selector: each part is inked anew from its palette then.
    for (const QColor base : {QColor(250, 250, 248), QColor(20, 30, 40)}) {
        QPalette over = selector->palette();
        over.setColor(QPalette::Base, base);
        selector->setPalette(over);
        for (const int index : {1, 0}) {
            const QColor ink = index == 0 ? QColor(Qt::white) : Kit::secondaryInk;
            selector->setSelected(index);
            EXPECT_EQ(title->palette().color(QPalette::Base), base) << index;
            EXPECT_EQ(title->palette().color(QPalette::WindowText), ink);
            const auto [kept, drawn] = pictures(QImage::Format_RGB32);
            EXPECT_EQ(kept, drawn) << index;
        }
    }
}

} // namespace
} // namespace nvl
