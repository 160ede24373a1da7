#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <optional>

namespace nvl {

// Asks the user for a file to open or a place to save a file, without blocking: a call
// shows the panel and returns at once, and the answer comes later on the main thread.
// The model takes one at construction, so it needs no widgets; the program gives it the
// desktop's own (DesktopFilePanels) and tests a scripted fake.
class FilePanels
{
public:
    // The answer of a panel: the chosen file, or nothing when the user cancelled.
    using Answer = std::function<void(std::optional<QUrl> chosen)>;

    // A panel for one existing file; folders cannot be chosen.
    struct OpenRequest
    {
        QString prompt; // the text of the confirm button; the panel's own when empty
        QStringList patterns; // file name patterns shown ("*.sqlite"); any file when empty

        bool operator==(const OpenRequest &) const = default;
    };

    // A panel for a new or replaced file. When the first pattern is "*.ext", the file
    // type's extension is "ext": a name the user types without any extension is
    // answered (and checked for an existing file) with ".ext" added.
    struct SaveRequest
    {
        QString prompt; // the text of the confirm button; the panel's own when empty
        QString suggestedName; // the file name the panel starts with
        QStringList patterns; // file name patterns shown; any file when empty

        bool operator==(const SaveRequest &) const = default;
    };

    virtual ~FilePanels() = default;

    // Shows the panel and returns at once. `answer` is called once when the panel
    // closes, and only while `context` still exists: a panel that outlives its asker
    // answers nobody.
    virtual void chooseFileToOpen(const OpenRequest &request, QObject *context, Answer answer) = 0;
    virtual void chooseSaveLocation(const SaveRequest &request, QObject *context, Answer answer) = 0;
};

} // namespace nvl
