/*
 * Checks how ReduceMotion settles its answer: an override comes first, then the NVL_REDUCE_MOTION
 * variable, and otherwise it is off. Both are shared by the whole process, so the fixture clears
 * them before a test and puts the variable back afterwards.
 */
#include "platform/ui/ReduceMotion.h"

#include <QByteArray>
#include <QtGlobal>
#include <gtest/gtest.h>
#include <vector>

using nvl::ReduceMotion;

namespace {

class ReduceMotionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        saved = qgetenv("NVL_REDUCE_MOTION");
        // qgetenv gives an empty array for an unset variable too, so this flag is what tells
        // TearDown whether to restore or unset.
        hadValue = qEnvironmentVariableIsSet("NVL_REDUCE_MOTION");
        qunsetenv("NVL_REDUCE_MOTION");
        ReduceMotion::setOverride(std::nullopt);
    }
    void TearDown() override
    {
        ReduceMotion::setOverride(std::nullopt);
        if (hadValue)
            qputenv("NVL_REDUCE_MOTION", saved);
        else
            qunsetenv("NVL_REDUCE_MOTION");
    }

    QByteArray saved;
    bool hadValue = false;
};

} // namespace

TEST_F(ReduceMotionTest, OffUnlessSet)
{
    EXPECT_FALSE(ReduceMotion::isOn());
}

TEST_F(ReduceMotionTest, EnvironmentValues)
{
    struct Case
    {
        const char *value;
        bool on;
    };
    // Surrounding white space and letter case do not matter, and text that is not a known value
    // reads as off.
    const Case cases[] = {{"1", true}, {"true", true}, {" TRUE\n", true}, {"0", false}, {"false", false}, {"", false},
        {"yes please", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        qputenv("NVL_REDUCE_MOTION", QByteArray(c.value));
        EXPECT_EQ(ReduceMotion::isOn(), c.on);
    }
}

TEST_F(ReduceMotionTest, OverrideWinsAndCanBeLifted)
{
    qputenv("NVL_REDUCE_MOTION", QByteArray("1"));
    ReduceMotion::setOverride(false);
    EXPECT_FALSE(ReduceMotion::isOn());
    ReduceMotion::setOverride(std::nullopt);
    EXPECT_TRUE(ReduceMotion::isOn());
    qunsetenv("NVL_REDUCE_MOTION");
    ReduceMotion::setOverride(true);
    EXPECT_TRUE(ReduceMotion::isOn());
}

TEST_F(ReduceMotionTest, OverrideAnnouncesEachChangeOfTheAnswer)
{
    std::vector<bool> heard;
    const QMetaObject::Connection connection
        = QObject::connect(&ReduceMotion::notice(), &ReduceMotion::changed, [&heard](bool on) { heard.push_back(on); });
    ReduceMotion::setOverride(true);
    ReduceMotion::setOverride(true);
    ReduceMotion::setOverride(false);
    ReduceMotion::setOverride(std::nullopt);
    qputenv("NVL_REDUCE_MOTION", QByteArray("1"));
    // The variable was changed silently, so the answer is already on before this call and still on
    // after it: no notice. The comparison is across the call, not with the last value announced.
    ReduceMotion::setOverride(std::nullopt);
    ReduceMotion::setOverride(false);
    // The lambda holds a reference to a local list. TearDown lifts the override while the variable
    // still says on, which changes the answer and would write to the dead list.
    QObject::disconnect(connection);
    EXPECT_EQ(heard, (std::vector<bool> {true, false, false}))
        << "on, off, then off over an environment that says on; no notice where the answer stayed";
}
