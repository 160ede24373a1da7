#pragma once

#include "about/profile/DesktopAboutProfile.h"
#include "about/profile/DesktopProfileFilm.h"
#include "library/Language.h"
#include "platform/Url.h"

#include <QHash>
#include <QImage>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QAbstractButton;
class QLabel;
class QPropertyAnimation;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace nvl {

class DesktopProfileRoleLine;
class UrlOpener;
class UserDefaults;

// The about page: a header with the monogram, the title and the motion toggle over a
// scrolling column of the hero, the jump bar and four chapters (Experience, Approach,
// Personal film, Contact). It keeps one dark palette whatever the window's appearance.
// Motion stops while the reader's stored preference "profileMotionPaused" is set or
// reduce motion is on.
class DesktopProfileView final : public QWidget
{
    Q_OBJECT

public:
    enum class Section { experience, method, film, contact };
    static constexpr std::array<Section, 4> sections {
        Section::experience, Section::method, Section::film, Section::contact};

    static constexpr int maximumColumnWidth = 940;
    static constexpr int horizontalPadding = 22;
    static constexpr int jumpDurationMs = 320;
    static constexpr qreal portraitWidth = 640;
    static constexpr qreal portraitHeight = 700;
    static constexpr int identityWidth = 430;
    static constexpr int heroSpacing = 38;
    static constexpr int introductionMinimum = 290;
    static constexpr int introductionMaximum = 370;
    static inline const QString motionKey = QStringLiteral("profileMotionPaused");

    struct Services
    {
        // Hands the "mailto:" address to the desktop.
        std::shared_ptr<UrlOpener> urlOpener;
        // Writes plain text to the clipboard.
        std::function<void(const QString &)> copyText;
        // Stops all playing audio when the film starts.
        std::function<void()> stopAudio;
        // The film's transport, player, clock and poster.
        DesktopProfileFilm::Services film;
        // The contact address; the build setting when empty.
        QString contactAddress;
        // The profiles by language; the bundle's when null. Must outlive the page.
        const DesktopAboutProfile::Editions *editions = nullptr;
    };

    // `defaults` stores the motion preference, and every open page follows its changes; it
    // must outlive the page.
    DesktopProfileView(Language language, UserDefaults &defaults, Services services, QWidget *parent = nullptr);
    ~DesktopProfileView() override;

    static QString raw(Section section);
    static QString number(Section section);
    // The chapter's title pair turned into `language`.
    static QString title(Section section, Language language);
    // The film's address on the website host, made once per process.
    static const Url &film();
    // The build setting's contact address.
    static QString defaultContactAddress();
    // The text size's name size of the hero: 62 at the default, at most 88.
    static qreal nameSize();

    // The scale the name caption is drawn at in `width`: 1 when it fits, down to 0.5, below
    // which it is cut short. The initials are 0.47 of the name's size.
    static qreal nameScale(qreal width, qreal nameSize);
    static constexpr qreal initialsShare = 0.47;
    // The portrait (or, without one, the "person.crop.rectangle" symbol) filled into `size`,
    // top-aligned, faded at the top, the bottom and the sides.
    static QImage maskedPortrait(const std::optional<QImage> &portrait, QSize size, qreal devicePixelRatio = 1);

    Language language() const { return m_language; }
    // Renders the page anew in `language`, keeping its state (scroll place, copied flag,
    // the film's attempt).
    void setLanguage(Language language);

    bool hasProfile() const { return m_profile.has_value(); }
    bool motionPreference() const;
    bool motionStopped() const;
    bool emailCopied() const { return m_emailCopied; }
    qreal viewportHeight() const { return m_viewportHeight; }
    // The viewport rule: a height counts only when above 0, finite and more than 0.5 away.
    void reportViewportHeight(qreal height);
    // Whether the hero stands side by side at the present width.
    bool heroSideBySide() const;

    // Brings `section`'s chapter to the top of the visible area: animated unless motion is stopped.
    void jump(Section section);
    // Opens the contact address in the mail program; copies it where none takes it.
    void openAddress();
    // Copies the contact address.
    void copyAddress();

    // The motion toggle's symbol ("play" or "pause") and the copy button's text and symbol.
    QString motionSymbol() const;
    QAbstractButton *motionToggle() const;
    std::pair<QString, QString> copyLabel() const;

    QScrollArea *scrollArea() const { return m_scroll; }
    QWidget *chapter(Section section) const { return m_chapters.value(section); }
    DesktopProfileFilm *filmBlock() const { return m_film; }
    DesktopProfileRoleLine *roleLine() const { return m_roleLine; }
    QPropertyAnimation *jumpAnimation() const { return m_jumpAnimation; }
    const QString &contactAddress() const { return m_contactAddress; }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    QWidget *buildHeader();
    QWidget *buildContent();
    QWidget *buildJumpBar();
    QWidget *buildChapter(Section section, QWidget *content);
    QWidget *buildFilm();
    QWidget *buildContact();
    QWidget *sectionHeader(Section section, const QString &title, const QString &subtitle);
    void motionChanged();
    QString text(const QString &zh, const QString &en) const;

    Language m_language;
    UserDefaults &m_defaults;
    Services m_services;
    QString m_contactAddress;
    std::optional<DesktopAboutProfile> m_profile;
    bool m_emailCopied = false;
    qreal m_viewportHeight = 0;
    QVBoxLayout *m_layout;
    QWidget *m_header = nullptr;
    QWidget *m_content = nullptr;
    QScrollArea *m_scroll = nullptr;
    QToolButton *m_toggle = nullptr;
    QWidget *m_hero = nullptr;
    DesktopProfileRoleLine *m_roleLine = nullptr;
    QHash<Section, QWidget *> m_chapters;
    QPointer<DesktopProfileFilm> m_film;
    QPropertyAnimation *m_jumpAnimation;
};

} // namespace nvl
