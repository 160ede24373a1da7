#include "audio/AudioFixture.h"
#include "home/landing/DesktopLandingView.h"
#include "home/landing/LandingArticleRow.h"
#include "home/landing/LandingCopy.h"
#include "home/landing/LandingSectionHeading.h"
#include "home/research/UpdateRecordRows.h"
#include "model/ReaderModelFixture.h"
#include "platform/UserDefaults.h"
#include "platform/ui/Appearance.h"
#include "platform/ui/ReduceMotion.h"

#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace nvl {
namespace {

constexpr int recordCount = 240;

QString recordPath(int index)
{
    return u"/blog/r"_s + QString::number(index) + u'/';
}

// The fixture package with 240 more English blog records, newest first over the years
// 2026 (80), 2025 (80) and 2024 (80), after the fixture's own blog entry of 2027.
package::PackageContent manyRecords()
{
    package::PackageContent content = testing::fixturePackageContent();
    for (package::PackageEntry &entry : content.entries) {
        if (entry.locale == u"en"_s && entry.id == u"/blog/fixture-blog/"_s)
            entry.date = u"2027-01-01"_s;
    }
    for (int index = 0; index < recordCount; ++index) {
        package::PackageEntry entry = testing::fixtureEntry(
            Language::en, Shelf::blog, recordPath(index), u"Record "_s + QString::number(index));
        // Within a year the dates fall with the index: months 12 to 3, days 28 to 7.
        const int year = 2026 - index / 80;
        const int month = 12 - (index % 80) / 8;
        const int day = 28 - (index % 8) * 3;
        entry.date = QString::number(year) + u'-' + QString::number(month).rightJustified(2, u'0') + u'-'
            + QString::number(day).rightJustified(2, u'0');
        content.entries.append(entry);
    }
    testing::updateCounts(content);
    return content;
}

class UpdateRecordRowsTest : public modeltest::ReaderModelTest
{
protected:
    void SetUp() override
    {
        ReduceMotion::setOverride(true);
        narration.start();
        writeSeed(manyRecords());
        writeState(englishState());
        start();
        defaults = std::make_unique<UserDefaults>(m_dir.filePath(u"defaults.json"_s));
        appearance = std::make_unique<Appearance>(*defaults);
        appearance->setSetting(AppearanceSetting::light);
        view = std::make_unique<DesktopLandingView>(
            *m_model, u"updates"_s, [](const Entry &) {}, [](Shelf) {}, [](const QString &) {}, *appearance,
            *narration.audio, m_clock);
        view->resize(1000, 700);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    }

    void TearDown() override
    {
        view.reset();
        ReduceMotion::setOverride(std::nullopt);
        modeltest::ReaderModelTest::TearDown();
    }

    UpdateRecordRows &rows() const { return *view->sectionPage()->findChild<UpdateRecordRows *>(); }
    QScrollBar &bar() const { return *view->scrollArea()->verticalScrollBar(); }

    QWidget *lastBuilt() const
    {
        QLayout *layout = view->sectionPage()->layout();
        return layout->itemAt(layout->count() - 1)->widget();
    }

    // The bottom of the last widget built, in the scrolling column.
    int builtBottom() const
    {
        QWidget *last = lastBuilt();
        return last->mapTo(view->column(), QPoint(0, last->height())).y();
    }

    // Building has stopped where it should: the rows built are shown and placed, and
    // they are all the rows or reach a screen below the visible area.
    bool builtAScreenAhead() const
    {
        view->column()->layout()->activate();
        const int viewport = view->scrollArea()->viewport()->height();
        return lastBuilt()->isVisible()
            && (rows().pendingCount() == 0 || builtBottom() >= bar().value() + 2 * viewport);
    }

    // The column holds the rows built and the scrolled content holds the column (each is
    // resized a turn after what it holds grows), and the scroll range is the content's
    // height less the visible height.
    bool rangeFollowsColumn() const
    {
        const QScrollArea &area = *view->scrollArea();
        const QWidget *column = view->column();
        const int columnBottom = column->mapTo(area.widget(), QPoint(0, column->height())).y();
        return builtBottom() <= column->height() && columnBottom <= area.widget()->height()
            && bar().maximum() == std::max(0, area.widget()->height() - area.viewport()->height());
    }

    // The headings and rows of the page in layout order: "#year" or the record's path.
    QStringList sequence() const
    {
        QStringList items;
        QLayout *layout = view->sectionPage()->layout();
        for (int index = 0; index < layout->count(); ++index) {
            QWidget *widget = layout->itemAt(index)->widget();
            if (auto *heading = qobject_cast<LandingSectionHeading *>(widget))
                items.append(u'#' + heading->number());
            else if (auto *row = qobject_cast<LandingArticleRow *>(widget))
                items.append(row->entry().key.path);
        }
        return items;
    }

    static QStringList expectedSequence()
    {
        QStringList items;
        for (int index = 0; index < recordCount; ++index) {
            if (index % 80 == 0)
                items.append(u'#' + QString::number(2026 - index / 80));
            items.append(recordPath(index));
        }
        return items;
    }

    testing::AudioFixture narration;
    std::unique_ptr<UserDefaults> defaults;
    std::unique_ptr<Appearance> appearance;
    std::unique_ptr<DesktopLandingView> view;
};

TEST_F(UpdateRecordRowsTest, BuildsAScreenAheadThenTheRestAsTheReaderScrolls)
{
    // Three headings and 240 rows.
    ASSERT_EQ(rows().count(), recordCount + 3);
    ASSERT_TRUE(QTest::qWaitFor([this] { return builtAScreenAhead(); }));
    EXPECT_GT(rows().builtCount(), UpdateRecordRows::firstBatch);
    EXPECT_GT(rows().pendingCount(), 0) << "every row was built without the reader scrolling";
    // What is built is the start of the full list, in order.
    EXPECT_EQ(sequence(), expectedSequence().mid(0, rows().builtCount()));

    while (rows().pendingCount() > 0) {
        // From the end of the range the rows built so far give.
        ASSERT_TRUE(QTest::qWaitFor([this] { return builtAScreenAhead() && rangeFollowsColumn(); }));
        if (rows().pendingCount() == 0)
            break;
        const qsizetype before = rows().builtCount();
        // Rows take their final height once shown, which can lengthen the range after the
        // scroll reached its end: the reader keeps scrolling to the end.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            if (bar().value() < bar().maximum())
                bar().setValue(bar().maximum());
            return rows().builtCount() > before;
        }))
            << "scrolling to the end built nothing more at " << before << " rows; value " << bar().value() << " of "
            << bar().maximum() << ", built to " << builtBottom() << ", column " << view->column()->height();
    }
    EXPECT_EQ(sequence(), expectedSequence());

    // The scroll range reaches the last row: scrolled to it, it is in view.
    ASSERT_TRUE(QTest::qWaitFor([this] { return rangeFollowsColumn(); }));
    QWidget *last = view->sectionPage()->findChild<LandingArticleRow *>(recordPath(recordCount - 1));
    ASSERT_TRUE(last);
    const int lastBottom = last->mapTo(view->scrollArea()->widget(), QPoint(0, last->height())).y();
    EXPECT_GE(bar().maximum() + view->scrollArea()->viewport()->height(), lastBottom);
    view->scrollArea()->ensureWidgetVisible(last, 0, 0);
    const QRect inViewport(last->mapTo(view->scrollArea()->viewport(), QPoint(0, 0)), last->size());
    EXPECT_TRUE(view->scrollArea()->viewport()->rect().contains(inViewport))
        << "the last row lies at " << inViewport.y() << ".." << inViewport.bottom() << " of a viewport "
        << view->scrollArea()->viewport()->height() << " high";
}

TEST_F(UpdateRecordRowsTest, TheKeyboardReachesRowsNotBuiltYet)
{
    ASSERT_TRUE(QTest::qWaitFor([this] { return builtAScreenAhead(); }));
    ASSERT_GT(rows().pendingCount(), 0);
    view->activateWindow();
    auto *first = view->sectionPage()->findChild<LandingArticleRow *>(recordPath(0));
    ASSERT_TRUE(first);
    first->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([first] { return first->hasFocus(); }));

    // Tab moves from row to row (and through whatever a row holds) down to the last record.
    QStringList reached {recordPath(0)};
    for (int press = 0; press < 20 * recordCount && reached.last() != recordPath(recordCount - 1); ++press) {
        QWidget *focused = QApplication::focusWidget();
        ASSERT_TRUE(focused);
        QTest::keyClick(focused, Qt::Key_Tab);
        // The focus scrolls the page; the rows a screen below it are built before the next press.
        ASSERT_TRUE(QTest::qWaitFor([this] { return builtAScreenAhead(); }));
        for (QWidget *at = QApplication::focusWidget(); at; at = at->parentWidget()) {
            if (auto *row = qobject_cast<LandingArticleRow *>(at)) {
                if (row->entry().key.path != reached.last())
                    reached.append(row->entry().key.path);
                break;
            }
        }
    }
    QStringList expected;
    for (int index = 0; index < recordCount; ++index)
        expected.append(recordPath(index));
    qsizetype same = 0;
    while (same < std::min(reached.size(), expected.size()) && reached[same] == expected[same])
        ++same;
    EXPECT_EQ(reached, expected) << "the focus went from " << expected.value(same - 1).toStdString() << " to "
                                 << reached.value(same).toStdString() << " after " << same << " rows";
}

TEST_F(UpdateRecordRowsTest, ALanguageChangeRelabelsTheShownPageAndAHiddenOneWhenItShowsAgain)
{
    const auto texts = [this] {
        QStringList found;
        for (const QString &name : {u"landing-caption"_s, u"landing-title"_s, u"landing-intro"_s, u"landing-tagline"_s})
            found.append(view->findChild<QLabel *>(name)->text());
        return found;
    };
    const auto expected = [](Language language) {
        return QStringList {u"K.M.  /  "_s + LandingCopy::text(u"updatesLabel"_s, language),
            LandingCopy::text(u"updates"_s, language), LandingCopy::text(u"updatesIntro"_s, language),
            u"K.M.  /  "_s + LandingCopy::text(u"tagline"_s, language)};
    };
    ASSERT_NE(expected(Language::en), expected(Language::zh));
    EXPECT_EQ(texts(), expected(Language::en));

    // Shown: relabelled at once.
    m_model->setLanguage(Language::zh);
    EXPECT_EQ(texts(), expected(Language::zh));

    // Hidden: relabelled when it shows again, before it paints.
    view->hide();
    m_model->setLanguage(Language::en);
    view->show();
    EXPECT_EQ(texts(), expected(Language::en));
    finishListing();
    for (const LandingSectionHeading *heading : view->sectionPage()->findChildren<LandingSectionHeading *>())
        EXPECT_EQ(heading->title(), LandingCopy::text(u"records"_s, Language::en));
}

} // namespace
} // namespace nvl
