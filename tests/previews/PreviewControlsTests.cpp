#include "model/Copy.h"
#include "previews/PreviewControls.h"
#include "previews/PreviewEnvironment.h"
#include "support/RecordingUrlOpener.h"
#include "support/ScriptedFilePanels.h"
#include "support/TaskOutcome.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>
#include <qcoro/qcorotimer.h>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace nvl {
namespace {

using testing::ScriptedFilePanels;
using testing::spinUntil;

const QByteArray drawing = R"(<svg xmlns="http://www.w3.org/2000/svg" width="4" height="3"/>)";

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// One turn of the event loop, at least.
QCoro::Task<> tick()
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(std::chrono::milliseconds(1));
    co_await timer;
}

// A conversion or download that waits until the test lets it go, then answers or fails.
struct Gate
{
    bool open = false;
    bool fails = false;
    int calls = 0;

    QCoro::Task<QByteArray> pass(QByteArray answer)
    {
        ++calls;
        co_await tick();
        while (!open)
            co_await tick();
        if (fails)
            throw std::runtime_error("refused");
        co_return answer;
    }
};

class PreviewSaving : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        environment->panels = panels;
        environment->opener = std::make_shared<testing::RecordingUrlOpener>();
        environment->pngFromSVG = [this](QByteArray svg) { return raster.pass(QByteArray("PNG of ") + svg); };
        environment->downloadManual
            = [this](Url url) { return manualGate.pass(QByteArray("%PDF-") + url.text().toUtf8()); };
    }

    QUrl place(const QString &name) const { return QUrl::fromLocalFile(folder.filePath(name)); }

    QTemporaryDir folder;
    std::shared_ptr<ScriptedFilePanels> panels = std::make_shared<ScriptedFilePanels>();
    std::shared_ptr<PreviewEnvironment> environment = std::make_shared<PreviewEnvironment>();
    Gate raster;
    Gate manualGate;
    std::unique_ptr<PreviewControls> controls = std::make_unique<PreviewControls>();
    Copy copy {Language::en};
};

TEST_F(PreviewSaving, OneImageSaveAtATimeAndARequestMeanwhileIsDropped)
{
    controls->saveImage(drawing, PreviewImageType::png, u"Flow"_s, copy, environment);
    EXPECT_TRUE(controls->savingImage());
    ASSERT_EQ(panels->saveRequests.size(), 1);
    EXPECT_EQ(panels->saveRequests[0].suggestedName, u"Flow.png"_s);

    // Neither while the panel is open nor while the file is being made.
    controls->saveImage(drawing, PreviewImageType::svg, u"Flow"_s, copy, environment);
    EXPECT_EQ(panels->saveRequests.size(), 1);
    ASSERT_TRUE(panels->answer(place(u"flow.png"_s)));
    ASSERT_TRUE(spinUntil([&] { return raster.calls == 1; }));
    controls->saveImage(drawing, PreviewImageType::svg, u"Flow"_s, copy, environment);
    EXPECT_EQ(panels->saveRequests.size(), 1);
    EXPECT_TRUE(controls->savingImage());

    raster.open = true;
    ASSERT_TRUE(spinUntil([&] { return !controls->savingImage(); }));
    EXPECT_EQ(readFile(folder.filePath(u"flow.png"_s)), "PNG of " + drawing);
    EXPECT_EQ(controls->saveError(), std::nullopt);

    // Afterwards a new save asks again.
    controls->saveImage(drawing, PreviewImageType::svg, u"Flow"_s, copy, environment);
    ASSERT_EQ(panels->saveRequests.size(), 2);
    EXPECT_EQ(panels->saveRequests[1].suggestedName, u"Flow.svg"_s);
    ASSERT_TRUE(panels->answer(place(u"flow.svg"_s)));
    ASSERT_TRUE(spinUntil([&] { return !controls->savingImage(); }));
    EXPECT_EQ(readFile(folder.filePath(u"flow.svg"_s)), drawing) << "SVG is written as it is";
    EXPECT_EQ(raster.calls, 1);
}

TEST_F(PreviewSaving, ImageAndManualSavesRunSideBySide)
{
    controls->saveImage(drawing, PreviewImageType::svg, u"Flow"_s, copy, environment);
    ASSERT_TRUE(panels->answer(std::nullopt));
    EXPECT_FALSE(controls->savingImage()) << "a cancelled panel ends the save";
    EXPECT_EQ(controls->saveError(), std::nullopt) << "and reports nothing";

    controls->saveImage(drawing, PreviewImageType::png, u"Flow"_s, copy, environment);
    ASSERT_TRUE(panels->answer(place(u"flow.png"_s)));
    const Url manual(u"https://norvale.example/skills/manuals/deck-guide-v1.0.pdf"_s);
    controls->saveSkillManual(manual, copy, environment);
    EXPECT_TRUE(controls->savingManual());
    ASSERT_EQ(panels->saveRequests.size(), 3);
    EXPECT_EQ(panels->saveRequests[2].suggestedName, u"deck-guide-v1.0.pdf"_s);
    controls->saveSkillManual(manual, copy, environment);
    EXPECT_EQ(panels->saveRequests.size(), 3) << "a second manual save is dropped";

    ASSERT_TRUE(panels->answer(place(u"deck.pdf"_s)));
    manualGate.open = true;
    ASSERT_TRUE(spinUntil([&] { return !controls->savingManual(); }));
    EXPECT_TRUE(controls->savingImage()) << "the image save goes on";
    EXPECT_EQ(readFile(folder.filePath(u"deck.pdf"_s)), "%PDF-" + manual.text().toUtf8());
    raster.open = true;
    ASSERT_TRUE(spinUntil([&] { return !controls->savingImage(); }));
    EXPECT_EQ(manualGate.calls, 1);
}

TEST_F(PreviewSaving, AFailedSaveLeavesTheTextOfItsKindAndNoFile)
{
    const struct
    {
        bool manual;
        PreviewImageType type;
        CopyKey text;
    } cases[] = {
        {false, PreviewImageType::png, "pngSaveFailed"_copy},
        {false, PreviewImageType::svg, "svgSaveFailed"_copy},
        {true, PreviewImageType::png, "pdfSaveFailed"_copy},
    };
    const Copy japanese(Language::ja);
    for (const auto &test : cases) {
        PreviewControls state;
        raster = {true, true, 0};
        manualGate = {true, true, 0};
        // An SVG save fails at the write: its place is a folder.
        const QString target = folder.filePath(u"taken-"_s + test.text.text);
        ASSERT_TRUE(QDir().mkpath(target));
        if (test.manual)
            state.saveSkillManual(
                Url(u"https://norvale.example/skills/manuals/deck-guide-v1.0.pdf"_s), japanese, environment);
        else
            state.saveImage(drawing, test.type, u"Flow"_s, japanese, environment);
        ASSERT_TRUE(panels->answer(QUrl::fromLocalFile(target)));
        ASSERT_TRUE(spinUntil([&] { return !state.savingImage() && !state.savingManual(); }));
        EXPECT_EQ(state.saveError(), japanese[test.text]) << test.text.text.toStdString();
        state.clearSaveError();
        EXPECT_EQ(state.saveError(), std::nullopt);
    }
}

TEST_F(PreviewSaving, AConfirmedSaveWritesItsFileAfterItsSurfaceHasGone)
{
    controls->saveImage(drawing, PreviewImageType::png, u"Flow"_s, copy, environment);
    ASSERT_TRUE(panels->answer(place(u"late.png"_s)));
    controls.reset();
    raster.open = true;
    ASSERT_TRUE(spinUntil([&] { return QFile::exists(folder.filePath(u"late.png"_s)); }));
    EXPECT_EQ(readFile(folder.filePath(u"late.png"_s)), "PNG of " + drawing);
}

TEST(PreviewControlsState, CommandsAreFreshPerPressAndChangesAreAnnounced)
{
    PreviewControls controls;
    int changes = 0;
    QObject::connect(&controls, &PreviewControls::changed, [&] { ++changes; });
    EXPECT_EQ(controls.loadState(), PreviewState::loading);
    EXPECT_FALSE(controls.canGoBack());
    EXPECT_EQ(controls.magnification(), 1.0);
    EXPECT_EQ(controls.command(), std::nullopt);

    controls.sendCommand(PreviewCommand::Kind::reload);
    const PreviewCommand first = *controls.command();
    controls.sendCommand(PreviewCommand::Kind::reload);
    EXPECT_NE(controls.command()->id, first.id);
    controls.setLoadState(PreviewState::ready, true);
    controls.setLoadState(PreviewState::ready, true);
    controls.setMagnification(1.25);
    EXPECT_EQ(changes, 4);
}

} // namespace
} // namespace nvl
