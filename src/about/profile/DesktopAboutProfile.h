#pragma once

#include "library/Language.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace nvl {

// The about page's content in one language: the hero's texts, the Experience chapter's
// journeys, the Approach chapter's methods (one for each figure of the particle scene, in
// order) and the film and contact texts. Every member is required in the file.
struct DesktopAboutProfile
{
    // One stage of the author's path.
    struct Journey
    {
        QString tag;
        QString title;
        QString body;

        bool operator==(const Journey &) const = default;
    };

    // One working method.
    struct Method
    {
        QString tag;
        QString title;
        QString lead;
        QString body;
        QStringList keywords;

        bool operator==(const Method &) const = default;
    };

    QString role;
    QString focus;
    QString intro;
    QString statement;
    QString journeyTitle;
    QString journeySubtitle;
    QList<Journey> journeys;
    QString methodTitle;
    QString methodSubtitle;
    QList<Method> methods;
    QString filmTitle;
    QString filmSummary;
    QString contactTitle;
    QString contactSummary;

    bool operator==(const DesktopAboutProfile &) const = default;

    // The profiles by language code.
    using Editions = QHash<QString, DesktopAboutProfile>;

    // The bundle's "Profile/about-profile.json", read on first use and kept for the life
    // of the process: a corrected file is seen after a restart.
    static const Editions &editions();

    // The editions of one file, read on every call. A missing or unreadable file gives
    // none, and so does any fault inside it (bad JSON, a missing key, a value of another
    // type, in any edition): the file is taken whole or not at all.
    static Editions readEditions(const QString &path);
    // The same rules over the file's bytes.
    static Editions decodeEditions(const QByteArray &bytes);

    // The profile the page shows for `language`: its own edition, else the English one,
    // else none (the page then shows its empty state).
    static std::optional<DesktopAboutProfile> forLanguage(const Editions &editions, Language language);
    static std::optional<DesktopAboutProfile> forLanguage(Language language);
};

} // namespace nvl
