/*
 * Puts a DashboardMeasuredLabel and a plain QLabel through the same changes in step and compares
 * their heightForWidth after each one.
 */
#include "dashboard/charts/DashboardMeasuredLabel.h"

#include <QFont>
#include <QLabel>
#include <functional>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace nvl {
namespace {

// The heights a label keeps are the ones a plain label measures, after every change that
// moves its lines.
TEST(DashboardMeasuredLabel, KeepsThePlainLabelsHeightsThroughEveryChange)
{
    const QString text = u"Ring area indicates active users by region. Lines connect report regions to their sites."_s;
    DashboardMeasuredLabel measured(text);
    QLabel plain(text);
    // QLabel starts with Qt::AutoText, which guesses the format from the text; this pins the
    // reference to plain text.
    plain.setTextFormat(Qt::PlainText);
    for (QLabel *label : {static_cast<QLabel *>(&measured), &plain})
        label->setWordWrap(true);
    const struct
    {
        const char *change;
        std::function<void(QLabel &)> apply;
    } changes[] {
        {"none", [](QLabel &) {}},
        {"text", [](QLabel &label) { label.setText(u"Global visitor network, by country or region"_s); }},
        {"font",
            [](QLabel &label) {
                QFont font = label.font();
                font.setPointSizeF(font.pointSizeF() * 2);
                label.setFont(font);
            }},
        {"margins", [](QLabel &label) { label.setContentsMargins(30, 4, 30, 4); }},
        {"wrapping", [](QLabel &label) { label.setWordWrap(false); }},
    };
    // The changes add up: by "wrapping", both labels already have the new text, the doubled font
    // and the margins.
    for (const auto &[change, apply] : changes) {
        SCOPED_TRACE(change);
        apply(measured);
        apply(plain);
        // The second round asks for the same widths with nothing changed between, so a height kept
        // from the first is compared too.
        for (int round = 0; round < 2; ++round) {
            for (int width : {90, 160, 320, 900}) {
                SCOPED_TRACE(width);
                EXPECT_EQ(measured.heightForWidth(width), plain.heightForWidth(width));
            }
        }
    }
    // Equality would also hold if both labels answered -1, QWidget's value for no height.
    EXPECT_GT(measured.heightForWidth(90), 0);
}

} // namespace
} // namespace nvl
